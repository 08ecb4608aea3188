// GetTIFFWidth_Height_And_Resolution: width, height and resolutions of a
// file named by path, in one call.
//
// The IFDs to read are counted over their links first, so each distinct IFD
// is read once and ifdLimit 1 costs one IFD whatever the chain holds. Every
// entry of every IFD read passes through the decoder, so a later IFD
// overwrites what an earlier one set for the tags it carries.
#include "frame/library_state.h"
#include "reader/entry.h"
#include "reader/fields.h"
#include "reader/header.h"
#include "reader/ifd_chain.h"
#include "reader/tiff_format.h"

using namespace taglens;

namespace {

// No real file comes near this; a crafted one of many IFDs sharing one
// table of 65,535 entries would otherwise take minutes.
constexpr std::uint64_t kMaxEntriesPerCall = std::uint64_t{1} << 26;

// Visits the first `ifdsToRead` IFDs of the chain, each with its entry
// count read and the position at its first entry. It follows the links the
// count followed, so the IFDs visited are the ones counted.
template <typename Visit>
void forEachIfd(std::uint32_t ifdsToRead, Visit visit) {
    LibraryState& state = libraryState;
    const std::uint32_t first = state.firstIfdOffset;
    const std::int32_t firstCount = state.currentEntryCount;
    std::uint32_t offset = first;
    for (std::uint32_t i = 0; i < ifdsToRead && offset != 0; ++i) {
        state.file.seek(offset);
        visit(readU16());
        offset = linkAfterIfd(offset, first, firstCount);
    }
}

std::uint64_t entriesIn(std::uint32_t ifdsToRead) {
    std::uint64_t entries = 0;
    forEachIfd(ifdsToRead, [&](std::uint32_t count) { entries += count; });
    return entries;
}

// Entries read one after another, as the decoder leaves the position. A
// failed read already decides the answer, so the reading stops there.
void readFacts(std::uint32_t ifdsToRead) {
    forEachIfd(ifdsToRead, [](std::uint32_t count) {
        const FileStream& file = libraryState.file;
        libraryState.currentEntryCount = static_cast<std::int32_t>(count);
        for (std::uint32_t e = 0; e < count && !file.readFailed();)
            e += readEntries(count - e, kEntrySize - kTagAndTypeSize);
    });
}

int32_t sizeQuery(uint32_t ifdLimit, int32_t* width, int32_t* height,
                  int32_t* xResolution, int32_t* yResolution) {
    LibraryState& state = libraryState;
    TiffHeaderInfo header;
    if (readHeader(header) != ResultOk || state.file.readFailed()) return ResultFailed;
    std::uint32_t ifds = countIfdsUpTo(state.firstIfdOffset, state.currentEntryCount, ifdLimit);
    // Refused before any entry is read: the outcome of reading up to the
    // limit and stopping there, without the time it takes.
    if (entriesIn(ifds) > kMaxEntriesPerCall) return ResultFailed;
    readFacts(ifds);
    if (state.file.readFailed()) return ResultFailed;
    *width = static_cast<int32_t>(state.imageFacts.width);
    *height = static_cast<int32_t>(state.imageFacts.height);
    *xResolution = static_cast<int32_t>(state.imageFacts.xResolution);
    *yResolution = static_cast<int32_t>(state.imageFacts.yResolution);
    return ResultOk;
}

}  // namespace

extern "C" TAGLENS_API int32_t TAGLENS_CALL GetTIFFWidth_Height_And_Resolution(
    int32_t /*reserved*/, const char* path, uint32_t ifdLimit, int32_t* width, int32_t* height,
    int32_t* xResolution, int32_t* yResolution) {
    resetState();
    closeOpenFile();
    if (!libraryState.file.open(path, OpenMode::Read)) return ResultFailed;
    int32_t result = sizeQuery(ifdLimit, width, height, xResolution, yResolution);
    libraryState.file.close();  // its result is not consulted
    return result;
}
