// Reading the resolutions raw, IFD by IFD as the size query does.
#include "tiff/resolution_reading.h"

#include <algorithm>
#include <unordered_set>

#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"

namespace tool {
namespace {

constexpr std::uint32_t kShortMask = 0xFFFF;
constexpr std::size_t kRationalSize = 8;

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// A single SHORT or LONG: its value field, a SHORT's low 16 bits.
std::optional<std::uint32_t> singleValue(const RawEntry& entry) {
    if (entry.count != 1) return std::nullopt;
    if (entry.type == tiff::kShort) return entry.valueField & kShortMask;
    if (entry.type == tiff::kLong) return entry.valueField;
    return std::nullopt;
}

void capture(ByteSource& source, const RawEntry& entry, StoredResolution& resolution) {
    if (entry.type == tiff::kRational) {
        // The first rational; bytes past the end of the file read as 0.
        std::uint8_t bytes[kRationalSize] = {};
        ValueBytes value = readValueBytes(source, entry, kRationalSize);
        std::copy(value.bytes.begin(), value.bytes.end(), bytes);
        resolution = {true, le32(bytes), std::array<std::uint32_t, 2>{le32(bytes), le32(bytes + 4)}};
    } else if (std::optional<std::uint32_t> single = singleValue(entry)) {
        resolution = {true, *single, std::nullopt};
    }
}

}  // namespace

StoredResolutions readStoredResolutions(ByteSource& source, std::uint32_t ifdLimit) {
    StoredResolutions stored;
    std::uint8_t header[tiff::kHeaderSize] = {};
    std::size_t arrived = 0;
    if (!source.read(0, sizeof header, header, arrived)) return stored;
    std::uint32_t offset = le32(header + 4);
    std::unordered_set<std::uint32_t> visited;  // each IFD once, as the library walks
    for (std::uint32_t read = 0; read < ifdLimit && offset != 0 && visited.insert(offset).second; ++read) {
        RawIfd ifd = readRawIfd(source, offset);
        if (ifd.readFailed) break;
        std::vector<RawEntry> entries = ifd.entries;
        if (ifd.cutEntry) entries.push_back(*ifd.cutEntry);
        for (const RawEntry& entry : entries) {
            if (entry.tag == tiff::kXResolution) capture(source, entry, stored.x);
            if (entry.tag == tiff::kYResolution) capture(source, entry, stored.y);
            if (entry.tag == tiff::kResolutionUnit) {
                if (std::optional<std::uint32_t> unit = singleValue(entry)) stored.unit = unit;
            }
        }
        offset = ifd.link;
    }
    return stored;
}

}  // namespace tool
