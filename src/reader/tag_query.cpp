// GetTag: one entry of one IFD of the open file, with its value as text.
#include "frame/library_state.h"
#include "frame/platform.h"
#include "reader/entry.h"
#include "reader/ifd_chain.h"
#include "reader/tiff_format.h"

namespace taglens {
namespace {

// Where the values lie when they do not fit in the entry's value field.
std::uint32_t dataOffsetOf(const CurrentEntry& entry) {
    bool outside = false;
    switch (entry.type) {
        case kTypeByte:
        case kTypeAscii: outside = entry.count > 4; break;
        case kTypeShort: outside = entry.count > 2; break;
        case kTypeLong: outside = entry.count > 1; break;
        case kTypeRational: outside = true; break;
        default: break;
    }
    return outside ? entry.value : 0;
}

}  // namespace
}  // namespace taglens

using namespace taglens;

extern "C" TAGLENS_API int32_t TAGLENS_CALL GetTag(int32_t /*reserved*/, int32_t ifdIndex,
                                                   int32_t entryIndex, TiffTagInfo* out,
                                                   const TiffHeaderInfo* header) {
    LibraryState& state = libraryState;
    state.file.beginCall();
    if (ifdIndex < 1 || ifdIndex > state.ifdCount) return ResultFailed;
    std::int32_t entries = seekToIfd(ifdIndex, header->firstIfdOffset, header->firstIfdEntryCount);
    if (entries == 0) return ResultFailed;
    if (entryIndex < 1 || entryIndex > entries) return ResultFailed;
    state.file.seekRelative(static_cast<std::uint32_t>(entryIndex - 1) * kEntrySize);
    std::uint32_t ifdOffset = ifdIndex == 1 ? state.firstIfdOffset : state.lastLink;
    readEntry(ValueText::Render);
    if (state.file.readFailed()) return ResultFailed;
    // The text goes last: when it cannot be handed over, *out stays as it was.
    if (!platformSetText(&out->text, state.textBuffer)) return ResultFailed;
    const CurrentEntry& entry = state.currentEntry;
    out->ifdOffset = ifdOffset;
    out->ifdEntryCount = entries;
    out->tag = static_cast<int32_t>(entry.tag);
    out->type = static_cast<int32_t>(entry.type);
    out->count = entry.count;
    out->dataOffset = dataOffsetOf(entry);
    return ResultOk;
}
