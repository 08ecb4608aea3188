// IFD chain navigation: counting IFDs, seeking to one, and GetIFDCount.
//
// An IFD at offset o with m entries: the count (2 bytes) at o, the entries
// from o + 2, the link to the next IFD at o + 2 + 12 m, 0 for the last one.
// Every walk visits each IFD offset at most once (chain_walk.h), so a chain
// that loops back ends instead of hanging the caller.
#include "reader/ifd_chain.h"

#include <limits>

#include "reader/chain_walk.h"
#include "reader/fields.h"
#include "reader/tiff_format.h"

namespace taglens {

std::uint32_t linkAfterIfd(std::uint32_t offset, std::uint32_t firstIfdOffset,
                           std::int32_t firstIfdEntryCount) {
    FileStream& file = libraryState.file;
    if (offset == firstIfdOffset) {
        file.seek(firstIfdOffset + static_cast<std::uint32_t>(firstIfdEntryCount) * kEntrySize +
                  kEntryCountSize);
    } else {
        file.seek(offset);
        std::uint32_t entries = readU16();
        file.seekRelative(entries * kEntrySize);
    }
    return readU32();
}

std::uint32_t countIfdsUpTo(std::uint32_t firstIfdOffset, std::int32_t firstIfdEntryCount,
                            std::uint32_t limit, std::uint32_t* lastOffset) {
    return countDistinctIfds(
        firstIfdOffset, limit,
        [&](std::uint32_t offset) { return linkAfterIfd(offset, firstIfdOffset, firstIfdEntryCount); },
        lastOffset);
}

std::int32_t countIfds() {
    LibraryState& state = libraryState;
    if (!state.file.isOpen()) return 0;
    std::uint32_t count = countIfdsUpTo(state.firstIfdOffset, state.currentEntryCount,
                                        std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(count);
}

std::int32_t seekToIfd(std::int32_t ifdIndex, std::uint32_t firstIfdOffset,
                       std::int32_t firstIfdEntryCount) {
    LibraryState& state = libraryState;
    FileStream& file = state.file;
    if (!file.isOpen() || ifdIndex < 1 || firstIfdOffset == 0) return 0;
    if (ifdIndex == 1) {
        file.seek(firstIfdOffset + kEntryCountSize);
        return firstIfdEntryCount;
    }
    state.lastLink = 0;
    auto wanted = static_cast<std::uint32_t>(ifdIndex);
    std::uint32_t offset = 0;
    if (countIfdsUpTo(firstIfdOffset, firstIfdEntryCount, wanted, &offset) < wanted) return 0;
    state.lastLink = offset;
    file.seek(offset);
    return static_cast<std::int32_t>(readU16());
}

}  // namespace taglens

using namespace taglens;

extern "C" TAGLENS_API int32_t TAGLENS_CALL GetIFDCount(int32_t /*reserved*/) {
    LibraryState& state = libraryState;
    state.file.beginCall();
    std::int32_t count = countIfds();
    if (state.file.readFailed()) count = 0;
    state.ifdCount = count;
    return count;
}
