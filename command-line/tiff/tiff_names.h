// Names for TIFF tag numbers and field type codes, as listings print them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tool {

// The tags and types the tool itself reasons about (the strip repair).
enum Tag : std::uint32_t {
    kTagStripOffsets = 273,
    kTagStripByteCounts = 279,
};

// ResolutionUnit's values.
enum ResolutionUnit : std::uint32_t {
    kResolutionUnitNone = 1,
    kResolutionUnitInch = 2,
    kResolutionUnitCentimetre = 3,
};

enum FieldType : std::uint32_t {
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeLong = 4,
};

// The tag's name: the baseline and extension tags of TIFF 6.0 and the
// common private ones (EXIF, GPS, XMP, ICC, IPTC, GeoTIFF, Photoshop).
// Empty for a tag the table does not know.
std::string_view tagName(std::uint32_t tag);

// The field type's name (BYTE, ASCII, ...), empty for an unknown code.
std::string_view typeName(std::uint32_t type);

}  // namespace tool
