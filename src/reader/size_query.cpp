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

using namespace taglens;

namespace {

// No real file comes near this; a crafted one of many IFDs sharing one
// table of 65,535 entries would otherwise take minutes.
constexpr std::uint64_t kMaxEntriesPerCall = std::uint64_t{1} << 26;

// Reads the entries of `ifdsToRead` IFDs into ImageFacts; false when they
// hold more than kMaxEntriesPerCall in all.
bool readFacts(std::uint32_t ifdsToRead) {
    LibraryState& state = libraryState;
    const std::uint32_t first = state.firstIfdOffset;
    const std::int32_t firstCount = state.currentEntryCount;
    std::uint64_t entriesRead = 0;
    std::uint32_t offset = first;
    for (std::uint32_t i = 0; i < ifdsToRead && offset != 0; ++i) {
        state.file.seek(offset);
        state.currentEntryCount = static_cast<std::int32_t>(readU16());
        entriesRead += static_cast<std::uint32_t>(state.currentEntryCount);
        if (entriesRead > kMaxEntriesPerCall) return false;
        for (std::int32_t e = 0; e < state.currentEntryCount; ++e) readEntry(ValueText::Skip);
        // The link the count followed, so the IFDs read are the ones counted.
        offset = linkAfterIfd(offset, first, firstCount);
    }
    return true;
}

int32_t sizeQuery(uint32_t ifdLimit, int32_t* width, int32_t* height,
                  int32_t* xResolution, int32_t* yResolution) {
    LibraryState& state = libraryState;
    TiffHeaderInfo header;
    if (readHeader(header) != ResultOk || state.file.readFailed()) return ResultFailed;
    std::uint32_t ifds = countIfdsUpTo(state.firstIfdOffset, state.currentEntryCount, ifdLimit);
    if (!readFacts(ifds) || state.file.readFailed()) return ResultFailed;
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
