// Judging the strip entries the way the repair does. The library answers
// only "failed" when it will not repair a file; these rules say which of
// its refusals it was, from the entries GetTag returns.
#include "strip_entries.h"

#include <fmt/core.h>

#include <cstdlib>

#include "tiff_names.h"

namespace tool {
namespace {

constexpr std::uint32_t kShortValueMask = 0xFFFF;

bool isSingleValue(const Entry& entry) {
    return entry.count == 1 && (entry.type == kTypeShort || entry.type == kTypeLong);
}

std::string typeOf(const Entry& entry) {
    std::string_view name = typeName(entry.type);
    return name.empty() ? fmt::format("type {}", entry.type) : std::string(name);
}

// "StripOffsets count 12", or "StripOffsets is RATIONAL" for a single
// value of the wrong type.
std::string whyNotSingle(const Entry& entry) {
    std::string_view name = tagName(entry.tag);
    if (entry.count != 1) return fmt::format("{} count {}", name, entry.count);
    return fmt::format("{} is {}, not SHORT or LONG", name, typeOf(entry));
}

}  // namespace

StripEntries findStripEntries(const Listing& firstIfd) {
    StripEntries strips;
    if (firstIfd.ifds.empty()) return strips;
    const Ifd& ifd = firstIfd.ifds.front();
    strips.hasFirstIfd = true;
    strips.ifdOffset = ifd.offset.value_or(firstIfd.header.firstIfdOffset);
    strips.entryCount = ifd.entries.size();
    for (std::size_t i = 0; i < ifd.entries.size(); ++i) {
        const Entry& entry = ifd.entries[i];
        StripEntry found{entry, static_cast<std::int32_t>(i + 1)};
        if (entry.tag == kTagStripOffsets) strips.offsets = found;
        if (entry.tag == kTagStripByteCounts) strips.byteCounts = found;
    }
    return strips;
}

std::string whyRepairDoesNotApply(const StripEntries& strips) {
    if (!strips.hasFirstIfd) return "the file has no IFD";
    if (strips.entryCount == 0) return "the first IFD has no entries";
    if (!strips.byteCounts) return "";
    if (!strips.offsets) return "no StripOffsets in the first IFD";
    bool offsetsSingle = isSingleValue(strips.offsets->entry);
    bool countsSingle = isSingleValue(strips.byteCounts->entry);
    if (offsetsSingle && countsSingle) return "";
    std::string why;
    if (!offsetsSingle) why = whyNotSingle(strips.offsets->entry);
    if (!countsSingle) why += (why.empty() ? "" : ", ") + whyNotSingle(strips.byteCounts->entry);
    return "strips stored as arrays (" + why + ")";
}

std::uint32_t stripValue(const Entry& entry) {
    // The text of a single SHORT or LONG is the whole 4-byte value field
    // as a signed decimal.
    auto field = static_cast<std::uint32_t>(std::strtoll(entry.text.c_str(), nullptr, 10));
    return entry.type == kTypeLong ? field : field & kShortValueMask;
}

std::string whyRepairRefused(const StripEntries& strips, std::uint64_t fileLength) {
    if (!strips.offsets || !strips.byteCounts) return "";
    // A cut entry's missing bytes read as 0, so its value means nothing:
    // say that first.
    for (const StripEntry* strip : {&*strips.offsets, &*strips.byteCounts}) {
        if (entryEnd(strips.ifdOffset, strip->index) > fileLength)
            return fmt::format("the {} entry is cut off by the end of the file", tagName(strip->entry.tag));
    }
    std::uint32_t stripOffset = stripValue(strips.offsets->entry);
    if (stripOffset > fileLength)
        return fmt::format("the strip starts past the end of the file (StripOffsets {}, file length {})",
                           stripOffset, fileLength);
    return "";
}

}  // namespace tool
