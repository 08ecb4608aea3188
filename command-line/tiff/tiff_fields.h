// The numbers of the TIFF 6.0 structure that the tool reads itself: field
// types with their sizes, the tags and values it reasons about, and the
// pointers that lead to sub-IFDs. The names shown for tags, types and
// values are in tiff_names.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tiff {

constexpr std::uint32_t kHeaderSize = 8;        // byte order, version, first IFD offset
constexpr std::uint8_t kVersion = 42;           // the low byte of the version word
constexpr std::uint8_t kBigTiffVersion = 43;    // the same of BigTIFF
constexpr std::uint32_t kEntryCountSize = 2;    // an IFD starts with its entry count
constexpr std::uint32_t kEntrySize = 12;        // tag, type, count, value field
constexpr std::uint32_t kLinkSize = 4;          // the next IFD's offset, after the entries
constexpr std::uint32_t kValueFieldOffset = 8;  // the value field within an entry
constexpr std::uint32_t kValueFieldSize = 4;

// Field types: TIFF 6.0's twelve, IFD (13) of the SubIFDs note, and
// BigTIFF's 8-byte integers and offsets (16 to 18).
enum Type : std::uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
    kFloat = 11,
    kDouble = 12,
    kIfd = 13,
    kLong8 = 16,
    kSLong8 = 17,
    kIfd8 = 18,
};

// Bytes of one value of `type`; 0 for a type TIFF does not define.
constexpr std::uint32_t typeSize(std::uint32_t type) {
    switch (type) {
        case kByte:
        case kAscii:
        case kSByte:
        case kUndefined: return 1;
        case kShort:
        case kSShort: return 2;
        case kLong:
        case kSLong:
        case kFloat:
        case kIfd: return 4;
        case kRational:
        case kSRational:
        case kDouble:
        case kLong8:
        case kSLong8:
        case kIfd8: return 8;
        default: return 0;
    }
}

enum Tag : std::uint16_t {
    kNewSubfileType = 254,
    kSubfileType = 255,
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kFillOrder = 266,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfiguration = 284,
    kT4Options = 292,
    kT6Options = 293,
    kResolutionUnit = 296,
    kDateTime = 306,
    kPredictor = 317,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kColorMap = 320,
    kSubIfds = 330,
    kExtraSamples = 338,
    kSampleFormat = 339,
    kJpegTables = 347,
    kJpegInterchangeFormat = 513,
    kJpegInterchangeFormatLength = 514,
    kYCbCrSubSampling = 530,
    kExifIfd = 34665,
    kGpsIfd = 34853,
    kInteroperabilityIfd = 40965,
};

// ResolutionUnit's values.
enum ResolutionUnit : std::uint32_t {
    kResolutionUnitNone = 1,
    kResolutionUnitInch = 2,
    kResolutionUnitCentimetre = 3,
};

// The numbering a tag belongs to. TIFF, its notes and supplements, Exif's
// TIFF and EXIF IFDs, DNG, GeoTIFF and the private tags share one; the GPS
// and Interoperability IFDs each number their own tags from 0 (tag 1 is
// GPSLatitudeRef in one and InteroperabilityIndex in the other).
enum class TagSpace : std::uint8_t { kTiff, kGps, kInteroperability };

// The tags at which a sub-IFD hangs: the name its path takes ("IFD 1 /
// EXIF / Interoperability"), and the numbering of the tags in it. SubIFDs
// may hold several offsets, each IFD named with its place ("SubIFD 2");
// one offset alone is "SubIFD".
struct SubIfdPointer {
    std::uint16_t tag;
    std::string_view name;
    TagSpace space;
};
inline constexpr SubIfdPointer kSubIfdPointers[] = {
    {kExifIfd, "EXIF", TagSpace::kTiff},
    {kGpsIfd, "GPS", TagSpace::kGps},
    {kInteroperabilityIfd, "Interoperability", TagSpace::kInteroperability},
    {kSubIfds, "SubIFD", TagSpace::kTiff},
};

// The pointer `tag` is, or null for a tag that leads to no sub-IFD.
constexpr const SubIfdPointer* subIfdPointer(std::uint32_t tag) {
    for (const SubIfdPointer& pointer : kSubIfdPointers)
        if (pointer.tag == tag) return &pointer;
    return nullptr;
}

// The numbering of the tags of an IFD reached by `pointerTag` (0, or any
// tag that is no pointer, for an IFD of the main chain).
constexpr TagSpace tagSpaceUnder(std::uint32_t pointerTag) {
    const SubIfdPointer* pointer = subIfdPointer(pointerTag);
    return pointer ? pointer->space : TagSpace::kTiff;
}

// The name of the IFD at offset `index` (from 0) of a pointer that holds
// `count` offsets: "EXIF", "SubIFD", or "SubIFD 2" of several.
inline std::string subIfdName(const SubIfdPointer& pointer, std::size_t index, std::size_t count) {
    std::string name(pointer.name);
    if (count > 1) name += " " + std::to_string(index + 1);
    return name;
}

// The numbering of the tags of the IFD an IFD path names ("IFD 1 / EXIF /
// Interoperability"): the one its last sub-IFD's pointer gives.
constexpr TagSpace tagSpaceOfPath(std::string_view path) {
    const std::size_t slash = path.rfind(" / ");
    if (slash == std::string_view::npos) return TagSpace::kTiff;
    std::string_view last = path.substr(slash + 3);
    for (const SubIfdPointer& pointer : kSubIfdPointers) {
        if (last.substr(0, pointer.name.size()) != pointer.name) continue;
        std::string_view rest = last.substr(pointer.name.size());
        if (rest.empty() || rest[0] == ' ') return pointer.space;
    }
    return TagSpace::kTiff;
}

// A pointer holds offsets as LONG or IFD, or in a BigTIFF file as LONG8 or IFD8.
constexpr bool holdsOffsets(std::uint32_t type, bool bigTiff = false) {
    return type == kLong || type == kIfd || (bigTiff && (type == kLong8 || type == kIfd8));
}

}  // namespace tiff
