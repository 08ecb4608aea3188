// An IFD's 12-byte entries as they stand in the file, and the bytes of an
// entry's value, for every field type. The library's exports report count
// and offset only for BYTE, ASCII, SHORT, LONG and RATIONAL; this reader
// gives every entry whole, at the IFD offsets the exports lead to.
//
// Bounded by the file, never by what it claims: an IFD holds at most
// 65,535 entries (786,420 bytes), a caller caps how many of them it takes,
// and a value is read only up to a limit the caller gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tiff/byte_source.h"

namespace tool {

struct RawEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t valueField = 0;     // the last 4 bytes, little-endian
    std::uint8_t fieldBytes[4] = {};  // the same 4 bytes in file order
    std::uint64_t position = 0;       // where the entry's 12 bytes start
};

// Where an entry's values lie and how many bytes they take.
struct ValueSpan {
    bool knownType = false;    // a type of TIFF 6.0 or IFD; else length is 0
    bool inField = false;      // the values fit in the 4-byte value field
    std::uint64_t offset = 0;  // the value field's position when in the field
    std::uint64_t length = 0;  // count x the type's size, without wrapping
};
ValueSpan valueSpan(const RawEntry& entry);

struct RawIfd {
    std::uint64_t offset = 0;
    std::uint16_t entryCount = 0;   // as the file says it; missing bytes read 0
    bool countWhole = false;        // both bytes of the count are in the file
    std::vector<RawEntry> entries;  // the entries wholly in the file, in file order
    std::uint32_t entriesCut = 0;   // entries the end of the file cuts or leaves out
    // The one entry the end of the file cuts part-way, its missing bytes 0
    // as the library reads them; none when the entries end on a whole entry.
    std::optional<RawEntry> cutEntry;
    std::uint32_t entriesNotRead = 0;  // entries past the caller's cap
    std::uint32_t link = 0;            // the next IFD's offset; missing bytes read 0
    bool linkWhole = false;            // all 4 link bytes are in the file
    bool readFailed = false;           // the byte source reported an error

    // Where the link lies (wrapping at 32 bits as the library's positions
    // do), and the IFD's whole size (count, entries, link).
    std::uint64_t linkPosition() const;
    std::uint64_t size() const;
};

// Reads the IFD at `offset`, taking at most `maxEntries` of its entries
// (the link is read all the same). Missing bytes read as 0, as the
// library reads them, so the link is the one the library follows. The
// entries are read where they lie without wrapping; only a file near
// 4 GiB could hold entries whose 32-bit positions wrap.
RawIfd readRawIfd(ByteSource& source, std::uint64_t offset, std::uint32_t maxEntries = 0xFFFF);

struct ValueBytes {
    std::vector<std::uint8_t> bytes;  // at most the limit asked for
    bool complete = false;            // every byte of the value is in `bytes`
    bool readFailed = false;
};

// The first `limit` bytes of an entry's value (all of it when it is
// shorter), from the value field or from the file. Bytes past the end of
// the file are not there: `complete` is then false.
ValueBytes readValueBytes(ByteSource& source, const RawEntry& entry, std::size_t limit);

// Element `index` of a value of an integer type (BYTE, SHORT, LONG, IFD
// and their signed kinds), as its unsigned bits; `bytes` holds the value.
std::uint32_t unsignedElement(const std::vector<std::uint8_t>& bytes, std::uint16_t type, std::size_t index);

}  // namespace tool
