// Reading the resolutions raw, IFD by IFD as the size query does.
#include "tiff/resolution_reading.h"

#include <algorithm>
#include <unordered_set>

#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"

namespace tool {
namespace {

// Walks the main IFD chain of a TIFF file once and gathers the image size, both resolutions and
// their unit. readStoredSize drives the walk, passing resolution entries to capture and size
// entries to dimension, while readStoredResolutions runs the same walk and keeps only part of its
// result. Anything not read stays at its default, so a file without a TIFF header gives zero sizes
// and no resolutions.
constexpr std::size_t kRationalSize = 8;

// A single SHORT or LONG: the value in its field.
std::optional<std::uint32_t> singleValue(const RawEntry& entry) {
    if (entry.count != 1 || (entry.type != tiff::kShort && entry.type != tiff::kLong)) return std::nullopt;
    return static_cast<std::uint32_t>(fieldElement(entry, 0));
}

void capture(ByteSource& source, const RawEntry& entry, StoredResolution& resolution) {
    if (entry.type == tiff::kRational) {
        // The first rational; bytes past the end of the file read as 0.
        std::uint8_t bytes[kRationalSize] = {};
        // The copy below has no bound of its own, so it relies on at most kRationalSize bytes
        // coming back.
        ValueBytes value = readValueBytes(source, entry, kRationalSize);
        std::copy(value.bytes.begin(), value.bytes.end(), bytes);
        const auto numerator = static_cast<std::uint32_t>(entry.layout.number(bytes, 4));
        const auto denominator = static_cast<std::uint32_t>(entry.layout.number(bytes + 4, 4));
        resolution = {true, numerator, std::array<std::uint32_t, 2>{numerator, denominator}};
    } else if (std::optional<std::uint32_t> single = singleValue(entry)) {
        resolution = {true, *single, std::nullopt};
    }
}

std::optional<std::uint32_t> dimension(const RawEntry& entry) {
    // Clamping comes before the cast because 4294967296 would otherwise be cut to a width of 0.
    if (entry.count == 1 && entry.type == tiff::kLong8 && entry.layout.bigTiff)
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(fieldElement(entry, 0), UINT32_MAX));
    return singleValue(entry);
}

}  // namespace

StoredResolutions readStoredResolutions(ByteSource& source, std::uint32_t ifdLimit) {
    return readStoredSize(source, ifdLimit).resolutions;
}

StoredSize readStoredSize(ByteSource& source, std::uint32_t ifdLimit) {
    StoredSize size;
    StoredResolutions& stored = size.resolutions;
    FileHeader header = readFileHeader(source);
    if (header.state != FileHeader::State::kTiff) return size;
    std::uint64_t offset = header.firstIfdOffset;
    std::unordered_set<std::uint64_t> visited;  // each IFD once, as the library walks
    // A link back to an IFD already read ends the walk: offsets 8, 200, 8 read two IFDs.
    for (std::uint32_t read = 0; read < ifdLimit && offset != 0 && visited.insert(offset).second; ++read) {
        RawIfd ifd = readRawIfd(source, header.layout, offset);
        if (ifd.readFailed) break;
        std::vector<RawEntry> entries = ifd.entries;
        // Appended last, so a cut entry overrides a whole one with the same tag.
        if (ifd.cutEntry) entries.push_back(*ifd.cutEntry);
        for (const RawEntry& entry : entries) {
            if (entry.tag == tiff::kXResolution) capture(source, entry, stored.x);
            if (entry.tag == tiff::kYResolution) capture(source, entry, stored.y);
            // An entry of an unsuitable type or count leaves the earlier width standing.
            if (entry.tag == tiff::kImageWidth) size.width = dimension(entry).value_or(size.width);
            if (entry.tag == tiff::kImageLength) size.height = dimension(entry).value_or(size.height);
            if (entry.tag == tiff::kResolutionUnit) {
                if (std::optional<std::uint32_t> unit = singleValue(entry)) stored.unit = unit;
            }
        }
        offset = ifd.link;
    }
    return size;
}

}  // namespace tool
