// The numbers of the TIFF 6.0 structure that the tool reads itself: field
// types with their sizes, and the tags whose values it reasons about.
#pragma once

#include <cstdint>

namespace tiff {

constexpr std::uint32_t kHeaderSize = 8;        // byte order, version, first IFD offset
constexpr std::uint8_t kVersion = 42;           // the low byte of the version word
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
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfiguration = 284,
    kResolutionUnit = 296,
    kDateTime = 306,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kColorMap = 320,
    kSubIfds = 330,
    kExifIfd = 34665,
    kGpsIfd = 34853,
    kInteroperabilityIfd = 40965,
};

}  // namespace tiff
