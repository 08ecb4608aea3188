// Names for the numbers of the TIFF 6.0 structure the library reads.
#pragma once

#include <cstdint>

namespace taglens {

constexpr std::uint32_t kTiffVersion = 42;
constexpr std::uint8_t kLittleEndianMark = 'I';  // "II"

constexpr std::uint32_t kEntrySize = 12;       // tag, type, count, value
constexpr std::uint32_t kTagAndTypeSize = 4;   // the fields every entry's decoding reads
constexpr std::uint32_t kEntryCountSize = 2;   // an IFD starts with its entry count
constexpr std::uint32_t kValueFieldOffset = 8; // the value field within an entry

enum FieldType : std::uint32_t {
    kTypeByte = 1,
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
};

enum Tag : std::uint32_t {
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagStripOffsets = 273,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagYResolution = 283,
};

}  // namespace taglens
