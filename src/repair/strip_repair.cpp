// FixStripByteCounts: the library's only writer.
//
// A single-strip image whose StripByteCounts runs past the end of the file
// gets the count that ends the strip at the end of the file. The repair
// writes only from values it read whole from the file, only within the file,
// and at most the four bytes of one value field; anything it cannot be sure
// of is refused with nothing written.
#include "frame/library_state.h"
#include "reader/entry.h"
#include "reader/fields.h"
#include "reader/header.h"
#include "reader/ifd_chain.h"
#include "reader/tiff_format.h"

using namespace taglens;

namespace {

// The last entry seen of one of the two strip tags.
struct StripEntry {
    bool found = false;
    bool readWhole = false;       // none of its 12 bytes lay past the end
    std::uint32_t type = 0;
    std::int32_t count = 0;
    std::uint64_t unwrappedStart = 0;  // its position without 32-bit wrap

    bool isSingleValue() const {
        return count == 1 && (type == kTypeShort || type == kTypeLong);
    }
};

int32_t repair(uint32_t fileLength) {
    LibraryState& state = libraryState;
    FileStream& file = state.file;
    TiffHeaderInfo header;
    readHeader(header);
    std::int32_t entries = seekToIfd(1, header.firstIfdOffset, header.firstIfdEntryCount);
    if (entries <= 0) return ResultFailed;

    StripEntry offsets;
    StripEntry byteCounts;
    // A failed read already decides the answer, so the reading stops there.
    for (std::int32_t e = 0; e < entries && !file.readFailed();) {
        std::uint64_t unwrapped = std::uint64_t{header.firstIfdOffset} + kEntryCountSize +
                                  std::uint64_t{kEntrySize} * static_cast<std::uint32_t>(e);
        file.seek(static_cast<std::uint32_t>(unwrapped));
        std::uint64_t missingBefore = file.missingBytes();
        // One entry, or a run past the end of the file, whose tags are 0.
        e += static_cast<std::int32_t>(readEntries(static_cast<std::uint32_t>(entries - e), kEntrySize));
        const CurrentEntry& entry = state.currentEntry;
        StripEntry* strip = entry.tag == kTagStripOffsets      ? &offsets
                            : entry.tag == kTagStripByteCounts ? &byteCounts
                                                               : nullptr;
        if (strip == nullptr) continue;
        strip->found = true;
        strip->readWhole = file.missingBytes() == missingBefore;
        strip->type = entry.type;
        strip->count = entry.count;
        strip->unwrappedStart = unwrapped;
    }
    if (file.readFailed()) return ResultFailed;
    if (!byteCounts.found) return ResultOk;
    if (!offsets.found || !offsets.isSingleValue() || !byteCounts.isSingleValue()) return ResultFailed;

    const std::uint32_t stripOffset = state.imageFacts.stripOffset;
    const std::uint64_t stripEnd = std::uint64_t{stripOffset} + state.imageFacts.stripByteCount;
    if (stripEnd <= fileLength) return ResultOk;

    const bool safe = stripOffset <= fileLength && offsets.readWhole && byteCounts.readWhole &&
                      byteCounts.unwrappedStart + kEntrySize <= fileLength;
    if (!safe) return ResultFailed;
    file.seek(static_cast<std::uint32_t>(byteCounts.unwrappedStart) + kValueFieldOffset);
    return writeU32(fileLength - stripOffset) ? ResultOk : ResultFailed;
}

}  // namespace

extern "C" TAGLENS_API int32_t TAGLENS_CALL FixStripByteCounts(int32_t /*reserved*/, const char* path,
                                                               uint32_t fileLength) {
    resetState();
    closeOpenFile();
    if (!libraryState.file.open(path, OpenMode::Update)) return ResultFailed;
    int32_t result = repair(fileLength);
    bool closed = libraryState.file.close();
    return closed ? result : ResultFailed;
}
