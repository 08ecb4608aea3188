// Judging the strip entries the way the repair does. The library answers
// only "failed" when it will not repair a file; these rules say which of
// its refusals it was, from the entries GetTag returns, and apply the same
// to the entries of a file of another byte order or width.
#include "repair/strip_entries.h"

#include <fmt/core.h>

#include <cstdlib>
#include <vector>

#include "tiff/tiff_names.h"

namespace tool {
namespace {

constexpr std::uint32_t kShortValueMask = 0xFFFF;

constexpr std::uint64_t kLongValueMask = 0xFFFFFFFF;

// SHORT and LONG, and in BigTIFF LONG8, are the types strip entries take.
bool isStripType(const Entry& entry, const Layout& layout) {
    return entry.type == tiff::kShort || entry.type == tiff::kLong || (layout.bigTiff && entry.type == tiff::kLong8);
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
    strips.layout = firstIfd.header.layout;
    strips.ifdOffset = firstIfd.header.firstIfdOffset;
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

std::string whyRepairDoesNotApply(const StripEntries& strips, std::uint64_t fileLength) {
    if (!strips.hasFirstIfd || strips.entryCount == 0) {
        const std::uint64_t at = strips.ifdOffset;
        if (at == 0) return "the header's first IFD offset is 0: the file has no IFD";
        if (at >= fileLength)
            return fmt::format("the first IFD, at offset {}, lies past the end of the file ({} bytes)", at, fileLength);
        if (at + strips.layout.entryCountSize() > fileLength)
            return fmt::format("the first IFD, at offset {}, is cut off by the end of the file inside its entry count",
                               at);
        return !strips.hasFirstIfd ? "the file has no IFD" : "the first IFD has no entries (its entry count is 0)";
    }
    if (!strips.byteCounts) return "";
    if (!strips.offsets) return "no StripOffsets in the first IFD";
    // A SHORT or LONG entry with another count holds an array of strips;
    // any other type is named as such (the library gives it count 0).
    std::vector<std::string> arrays, wrongTypes;
    for (const Entry* entry : {&strips.offsets->entry, &strips.byteCounts->entry}) {
        const bool stripType = isStripType(*entry, strips.layout);
        if (stripType && entry->count == 1) continue;
        if (!stripType)
            wrongTypes.push_back(fmt::format("{} is {}, not SHORT or LONG{}", tagName(entry->tag), typeOf(*entry),
                                             strips.layout.bigTiff ? " or LONG8" : ""));
        else
            arrays.push_back(fmt::format("{} count {}", tagName(entry->tag), entry->count));
    }
    if (!arrays.empty()) return "strips stored as arrays (" + joined(arrays) + ")";
    return joined(wrongTypes);
}

std::uint64_t stripValue(const Entry& entry) {
    // The library's text of a single SHORT or LONG is the whole 4-byte
    // value field as a signed decimal ("-96" for 0xFFFFFFA0); the tool's of
    // a LONG8 its unsigned decimal.
    const std::uint64_t field = std::strtoull(entry.text.c_str(), nullptr, 10);
    if (entry.type == tiff::kLong8) return field;
    return entry.type == tiff::kLong ? field & kLongValueMask : field & kShortValueMask;
}

std::uint64_t entryStart(const StripEntries& strips, std::int32_t index) {
    return strips.ifdOffset + strips.layout.entryCountSize() +
           std::uint64_t{strips.layout.entrySize()} * static_cast<std::uint64_t>(index - 1);
}

}  // namespace tool
