// A file's header and the entries of its IFDs, read through the library.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "reading/entry_values.h"

namespace tool {

struct Header {
    std::string byteOrder;  // the file's first two bytes
    std::int32_t version = 0;
    std::uint32_t firstIfdOffset = 0;
    std::uint32_t firstIfdEntryCount = 0;
};

struct Entry {
    std::uint32_t tag = 0;
    std::uint32_t type = 0;
    std::uint32_t count = 0;       // 0 for types the library does not decode
    std::uint32_t dataOffset = 0;  // 0 when the values sit in the entry itself
    std::string text;              // the library's value text, "\r" between lines
    EntryValues values;            // from the entry's bytes, when the listing reads them
};

struct Ifd {
    std::int32_t number = 0;  // from 1, in chain order
    // Known for the first IFD and for any IFD with entries: the library
    // reports an IFD's offset only together with one of its entries.
    std::optional<std::uint32_t> offset;
    std::vector<Entry> entries;

    // The IFDs its entries point to (EXIF, GPS, Interoperability,
    // SubIFDs), each listed under it, when the listing follows them.
    std::vector<Ifd> subIfds;
    // For a sub-IFD: its name ("EXIF", "GPS", "Interoperability", "SubIFD"
    // or "SubIFD 2" of several), the tag that points to it, and, when it is
    // an IFD listed already (a loop, or a pointer back into the chain),
    // where ("IFD 1", "IFD 1 / EXIF"): its entries are then not listed again.
    std::string name;
    std::uint16_t pointerTag = 0;
    std::string listedAs;
    std::uint32_t declaredEntries = 0;  // the entry count its first two bytes give
};

struct Listing {
    Header header;
    std::vector<Ifd> ifds;
};

// A listing, or the message that says why the file could not be listed.
struct ListingResult {
    Listing listing;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Takes a listing as it is read: the header first, then each IFD in chain
// order. The Ifd handed over is reused for the next one (its strings keep
// their room), so a visitor copies what it keeps before it returns.
class ListingVisitor {
public:
    virtual ~ListingVisitor() = default;
    virtual void header(const Header& header) = 0;
    virtual void ifd(const Ifd& ifd) = 0;
};

// Lists the first `ifdLimit` IFDs of `path` through the exports: OpenTIFF,
// GetHeader, GetIFDCount, GetTag for every entry, CloseTIFF. GetTag is
// given a header record naming the IFD it stands at, so a file of N IFDs
// costs on the order of N link reads, not N^2. Returns the message that
// says why the file could not be listed, or "" when all of it was; the
// visitor may have been given part of the file before a failure.
//
// With `inventory`, the file is also read raw (reading/raw_entries.h) for
// each entry's values and for the sub-IFDs, which are listed through
// GetTag too, with a header record naming each. The library and the raw
// reader take turns in windows of IFDs, never with the file open twice
// (Windows' share modes would refuse it).
std::string visitListing(const std::string& path, ListingVisitor& visitor,
                         std::int32_t ifdLimit = std::numeric_limits<std::int32_t>::max(), bool inventory = false);

// The same listing, held whole.
ListingResult readListing(const std::string& path,
                          std::int32_t ifdLimit = std::numeric_limits<std::int32_t>::max());

// The position just past an entry, from its IFD's offset and its index
// (from 1), computed in 64 bits so that it cannot wrap.
std::uint64_t entryEnd(std::uint32_t ifdOffset, std::int32_t entryIndex);

}  // namespace tool
