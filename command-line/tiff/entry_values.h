// An entry's values decoded by their type from the entry's own bytes (the
// raw reader's), beside the library's text, which gives them for five
// types only and cuts them at 2,047 characters. Every TIFF 6.0 type, IFD,
// and in a BigTIFF file LONG8, SLONG8 and IFD8: integers signed or unsigned as the type says, each in-field value
// on its own (PageNumber 0,2 is [0, 2]), rationals as numerator and
// denominator, FLOAT and DOUBLE as numbers, ASCII as strings split at its
// NULs. A long BYTE or UNDEFINED value (an ICC profile, IPTC, a Photoshop
// block) is a blob: its length and the first bytes; XMP is its XML text.
//
// Bounded per entry whatever the count claims: at most kMostElements
// numbers, kMostTextBytes of text, and the bytes the file holds; and per
// file by a budget of value bytes the caller keeps (kValueBytesPerFile), so
// that 65,535 entries that each claim a gigabyte cost no more than it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tiff/byte_source.h"
#include "tiff/raw_entries.h"

namespace tool {

constexpr std::size_t kMostElements = 65536;
constexpr std::size_t kMostTextBytes = 1u << 20;
// BYTE and UNDEFINED values longer than this are blobs.
constexpr std::size_t kLongestByteList = 64;
constexpr std::size_t kBlobHeadBytes = 32;
constexpr std::size_t kValueBytesPerFile = 16u << 20;

struct EntryValues {
    enum class Kind : std::uint8_t {
        kNone,       // not decoded: a type TIFF does not define, or no raw entry
        kIntegers,   // BYTE, SHORT, LONG, IFD, LONG8, IFD8 and the signed kinds
        kRationals,  // RATIONAL, SRATIONAL
        kReals,      // FLOAT, DOUBLE
        kStrings,    // ASCII split at its NULs; XMP as one string of XML
        kBlob,       // a long BYTE or UNDEFINED value
    };
    Kind kind = Kind::kNone;
    std::vector<std::int64_t> integers;
    bool unsigned64 = false;  // the integers are LONG8 or IFD8: their bits read unsigned
    std::vector<std::array<std::int64_t, 2>> rationals;
    std::vector<double> reals;
    std::vector<std::string> strings;  // the file's bytes
    std::string blobHead;              // the first kBlobHeadBytes of a blob
    std::uint64_t length = 0;          // a blob's bytes as its count says
    // Fewer values than the count: past the bound, or past the end of the file.
    bool truncated = false;
};

// The values of `entry`, reading at most `budget` bytes from the file and
// taking what it read from it. Blobs and XMP by tag as well as type: XMP
// (700) as text whatever its type of byte.
EntryValues decodeValues(ByteSource& source, const RawEntry& entry, std::size_t& budget);

// Takes from `budget` what decodeValues would take for `entry`, without
// reading it (a read that fails aside: decodeValues takes nothing then).
void spendValueBytes(const ByteSource& source, const RawEntry& entry, std::size_t& budget);

}  // namespace tool
