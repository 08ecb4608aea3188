// An IFD's entries as they stand in the file, and the bytes of an entry's
// value, for every field type, in either byte order and either offset
// width (tiff/file_layout.h). The library's exports report count and
// offset only for BYTE, ASCII, SHORT, LONG and RATIONAL of little-endian
// classic files; this reader gives every entry whole.
//
// Bounded by the file, never by what it claims: a caller caps how many
// entries it takes (a classic IFD holds at most 65,535, a BigTIFF one may
// claim 2^64), only the entries the file can hold are read, and a value is
// read only up to a limit the caller gives. Offsets and counts are 64-bit
// and their sums and products never wrap.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tiff/byte_source.h"
#include "tiff/file_layout.h"
#include "tiff/tiff_fields.h"

namespace tool {

constexpr std::size_t kLargestValueField = 8;  // BigTIFF's

struct RawEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint64_t count = 0;
    std::uint64_t valueField = 0;  // the value field as one number in the file's order: the offset when out of field
    std::uint8_t fieldBytes[kLargestValueField] = {};  // the value field in file order (classic: the first 4)
    std::uint64_t position = 0;  // where the entry starts
    Layout layout;               // the file's, by which its fields and values read
};

// Bytes of one value of the entry's type; 0 for a type its file does not
// define: BigTIFF's LONG8, SLONG8 and IFD8 are unknown in a classic file,
// as they are to TIFF 6.0 readers.
inline std::uint32_t elementSize(const RawEntry& entry) {
    const bool bigTiffType = entry.type >= tiff::kLong8 && entry.type <= tiff::kIfd8;
    return bigTiffType && !entry.layout.bigTiff ? 0 : tiff::typeSize(entry.type);
}

// Where an entry's values lie and how many bytes they take.
struct ValueSpan {
    bool knownType = false;    // a type of TIFF 6.0, IFD, or BigTIFF's; else length is 0
    bool inField = false;      // the values fit in the value field
    bool overflows = false;    // count x the type's size passes 2^64: length is then the largest number
    std::uint64_t offset = 0;  // the value field's position when in the field
    std::uint64_t length = 0;  // count x the type's size
};
// Inline: every check of every entry asks it, several times.
inline ValueSpan valueSpan(const RawEntry& entry) {
    ValueSpan span;
    const std::uint32_t size = elementSize(entry);
    span.knownType = size != 0;
    // No type is larger than 8 bytes: below 2^61 the product cannot wrap.
    span.overflows = entry.count >> 61 != 0 && size != 0 && entry.count > UINT64_MAX / size;
    span.length = span.overflows ? UINT64_MAX : entry.count * size;
    span.inField = span.length <= entry.layout.valueFieldSize();
    span.offset = span.inField ? entry.position + entry.layout.valueFieldOffset() : entry.valueField;
    return span;
}

struct RawIfd {
    Layout layout;
    std::uint64_t offset = 0;
    std::uint64_t entryCount = 0;   // as the file says it; missing bytes read 0
    bool countWhole = false;        // every byte of the count is in the file
    std::vector<RawEntry> entries;  // the entries wholly in the file, in file order
    std::uint64_t entriesCut = 0;   // entries the end of the file cuts or leaves out
    // The one entry the end of the file cuts part-way, its missing bytes 0
    // as the library reads them; none when the entries end on a whole entry.
    std::optional<RawEntry> cutEntry;
    std::uint64_t entriesNotRead = 0;  // entries past the caller's cap
    std::uint64_t link = 0;            // the next IFD's offset; missing bytes read 0
    bool linkWhole = false;            // every byte of the link is in the file
    bool readFailed = false;           // the byte source reported an error

    // Where the link lies (in a classic file wrapping at 32 bits, as the
    // library's positions do), and the IFD's whole size (count, entries,
    // link), the largest number when a BigTIFF count makes it wrap.
    std::uint64_t linkPosition() const;
    std::uint64_t size() const;
};

// Reads the IFD at `offset` of a file of `layout`, taking at most
// `maxEntries` of its entries (the link is read all the same). Missing
// bytes read as 0, as the library reads them, so the link is the one the
// library follows. The entries are read where they lie without wrapping;
// only a classic file near 4 GiB could hold entries whose 32-bit positions wrap.
RawIfd readRawIfd(ByteSource& source, const Layout& layout, std::uint64_t offset, std::uint64_t maxEntries = 0xFFFF);

// A set of tags, a bit each: tested for every entry of tables of tens of
// thousands of entries.
using TagSet = std::bitset<0x10000>;

// The same, keeping in `entries` only those of the first `maxEntries`
// whose tag is in `kept`: for a caller that looks for a few tags among
// tens of thousands of entries, without the others' records.
RawIfd readRawIfdKeeping(ByteSource& source, const Layout& layout, std::uint64_t offset, std::uint64_t maxEntries,
                         const TagSet* kept);

struct ValueBytes {
    std::vector<std::uint8_t> bytes;  // at most the limit asked for, in file order
    bool complete = false;            // every byte of the value is in `bytes`
    bool readFailed = false;
    Layout layout;                    // the order its numbers read in
};

// The first `limit` bytes of an entry's value (all of it when it is
// shorter), from the value field or from the file. Bytes past the end of
// the file are not there: `complete` is then false.
ValueBytes readValueBytes(ByteSource& source, const RawEntry& entry, std::size_t limit);

// Element `index` of a value of an integer type (BYTE, SHORT, LONG, IFD,
// LONG8, IFD8 and their signed kinds), as its unsigned bits; 0 past the
// bytes `value` holds.
std::uint64_t unsignedElement(const ValueBytes& value, std::uint16_t type, std::size_t index);
// Whether `type` holds signed integers or rationals.
bool isSignedType(std::uint16_t type);
// The signed reading of the low `size` bytes of `value`.
inline std::int64_t signedOf(std::uint64_t value, std::size_t size) {
    const std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
    return static_cast<std::int64_t>((value ^ sign) - sign);
}

// The same of the value field itself, for a value that fits in it.
std::uint64_t fieldElement(const RawEntry& entry, std::size_t index);

}  // namespace tool
