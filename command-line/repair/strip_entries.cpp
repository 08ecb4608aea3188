// Judging the strip entries the way the repair does. The library answers
// only "failed" when it will not repair a file; these rules say which of
// its refusals it was, from the entries GetTag returns.
#include "repair/strip_entries.h"

#include <fmt/core.h>

#include <cstdlib>
#include <vector>

#include "tiff/tiff_names.h"

namespace tool {
namespace {

constexpr std::uint32_t kShortValueMask = 0xFFFF;

bool isSingleValue(const Entry& entry) {
    return entry.count == 1 && (entry.type == tiff::kShort || entry.type == tiff::kLong);
}

std::string typeOf(const Entry& entry) {
    std::string_view name = typeName(entry.type);
    return name.empty() ? fmt::format("type {}", entry.type) : std::string(name);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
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
        if (entry.tag == tiff::kStripOffsets) strips.offsets = found;
        if (entry.tag == tiff::kStripByteCounts) strips.byteCounts = found;
    }
    return strips;
}

std::string whyRepairDoesNotApply(const StripEntries& strips) {
    if (!strips.hasFirstIfd) return "the file has no IFD";
    if (strips.entryCount == 0) return "the first IFD has no entries";
    if (!strips.byteCounts) return "";
    if (!strips.offsets) return "no StripOffsets in the first IFD";
    // A SHORT or LONG entry with another count holds an array of strips;
    // any other type is named as such (the library gives it count 0).
    std::vector<std::string> arrays, wrongTypes;
    for (const Entry* entry : {&strips.offsets->entry, &strips.byteCounts->entry}) {
        if (isSingleValue(*entry)) continue;
        if (entry->type != tiff::kShort && entry->type != tiff::kLong)
            wrongTypes.push_back(
                fmt::format("{} is {}, not SHORT or LONG", tagName(entry->tag), typeOf(*entry)));
        else
            arrays.push_back(fmt::format("{} count {}", tagName(entry->tag), entry->count));
    }
    if (!arrays.empty()) return "strips stored as arrays (" + joined(arrays) + ")";
    return joined(wrongTypes);
}

std::uint32_t stripValue(const Entry& entry) {
    // The text of a single SHORT or LONG is the whole 4-byte value field
    // as a signed decimal.
    auto field = static_cast<std::uint32_t>(std::strtoll(entry.text.c_str(), nullptr, 10));
    return entry.type == tiff::kLong ? field : field & kShortValueMask;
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
