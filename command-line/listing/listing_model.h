// A file's header and the entries of its IFDs as the tool lists them, whoever
// reads them (the exports or the raw reader), and how much a listing may read.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tiff/entry_values.h"
#include "tiff/file_layout.h"
#include "tiff/tiff_fields.h"

namespace tool {

struct Header {
    std::string byteOrder;  // the file's first two bytes
    std::int32_t version = 0;
    std::uint64_t firstIfdOffset = 0;
    std::uint64_t firstIfdEntryCount = 0;
    Layout layout;          // the exports read only little-endian classic files
    bool readRaw = false;   // read by the tool itself, not through the exports
};

struct Entry {
    std::uint32_t tag = 0;
    std::uint32_t type = 0;
    // The count the file gives, where the raw reader read the entry; else
    // the library's (libraryCount, below).
    std::uint64_t count = 0;
    std::uint64_t dataOffset = 0;  // 0 when the values sit in the entry itself
    std::string text;              // the value text, "\r" between lines: the library's, or the tool's in its way
    EntryValues values;            // from the entry's bytes, when the listing reads them
    // The count GetTag gives: 0 for the types the library does not render
    // (SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE, IFD). For
    // a file the library does not read (big-endian, BigTIFF) the count.
    std::uint64_t libraryCount = 0;
};

struct Ifd {
    std::int32_t number = 0;  // from 1, in chain order
    // Known for the first IFD and for any IFD with entries: the library
    // reports an IFD's offset only together with one of its entries.
    std::optional<std::uint64_t> offset;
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
    std::uint64_t declaredEntries = 0;  // the entry count its first bytes give
    // The entries of a sub-IFD the budget let the raw reader take: its
    // declared entries, or fewer when the budget ran out in it.
    std::uint64_t allowedEntries = 0;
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
// order with its sub-IFDs. The Ifd handed over is reused for the next one
// (its strings keep their room), so a visitor copies what it keeps before
// it returns.
class ListingVisitor {
public:
    virtual ~ListingVisitor() = default;
    virtual void header(const Header& header) = 0;
    virtual void ifd(const Ifd& ifd) = 0;
    // The bytes of output written so far, for the output bound; a visitor
    // that writes none says 0.
    virtual std::uint64_t outputBytes() const { return 0; }
};

// What a listing reads beside the entries of the chain.
enum class Inventory {
    kNone,              // the entries of the chain alone
    kSubIfds,           // and the sub-IFDs
    kSubIfdsAndValues,  // and every entry's values (what JSON and CSV show)
    // And the values a text listing shows beside the library's text: of
    // text (ASCII, XMP), of bytes, and of tags whose values have names.
    // The others are not decoded, but their bytes count against the file's
    // budget of value bytes as if they were, so that what is shown is what
    // kSubIfdsAndValues gives.
    kSubIfdsAndValuesForText,
};

// Whether the listing reads values (and keeps the sub-IFDs' entries).
inline bool readsValues(Inventory inventory) {
    return inventory == Inventory::kSubIfdsAndValues || inventory == Inventory::kSubIfdsAndValuesForText;
}

// How much of a file a listing may read and write: one budget for the
// file, its chain and every sub-IFD together. The entry bound keeps one
// file from costing without end: 4,096 IFDs can share one table of 65,535
// entries, 268 million entries in a file of under a megabyte, and one
// sub-IFD pointer in a file of 28 bytes leads to 65,535 entries read past
// its end. The output bound stops a file whose entries are few but whose
// texts are long: 4,096 sub-IFDs over one text of 2 KB.
struct ListingLimits {
    std::int32_t ifds = std::numeric_limits<std::int32_t>::max();
    std::uint64_t entries = 0;      // the most entries handed over; 0: no bound
    std::uint64_t outputBytes = 0;  // the most bytes the visitor may write; 0: no bound
};

// The entry bound of the commands that read every entry: room for any
// real file (100,000 pages of 14 entries are 1.4 million) several times
// over, and still an end to a hostile one.
constexpr std::uint64_t kDefaultMaxEntries = 4'000'000;

// The output bound of a listing: the JSON of 100,000 pages of 14 entries
// is some 460 MB, and a file of ordinary size lists in kilobytes.
constexpr std::uint64_t kDefaultMaxOutputBytes = std::uint64_t{2} << 30;

// What one IFD with its sub-IFDs may hold in memory while it is listed,
// and the most output it may make: a real IFD holds kilobytes (a megabyte
// of XMP, say), and the memory of a listing stays flat however many IFDs
// its file has.
constexpr std::uint64_t kMostBytesPerIfd = 64u << 20;

// The entries one IFD with its sub-IFDs may hold, at the least room an
// entry takes.
constexpr std::uint64_t kMostHeldEntriesPerIfd = kMostBytesPerIfd / sizeof(Entry);

// The entries of an IFD and of all its sub-IFDs.
inline std::uint64_t entriesWithSubIfds(const Ifd& ifd) {
    std::uint64_t count = ifd.entries.size();
    for (const Ifd& sub : ifd.subIfds) count += entriesWithSubIfds(sub);
    return count;
}

// The memory an entry takes while it is held, near enough, without its
// values: those are bounded by the file's budget of value bytes.
std::uint64_t heldBytes(const Entry& entry);
// The most bytes an entry takes in any of the listing's outputs (text,
// JSON, CSV), whatever its bytes: each byte of its text and values
// escaped at six, the room of its row or object, and each value's meaning.
std::uint64_t mostOutputBytes(const Entry& entry);
// The part of that its numbers and their meanings take: those are bounded
// by the file's budget of value bytes, not by what one IFD may write.
std::uint64_t numberOutputBytes(const Entry& entry);

// The IFDs one walk of a file visits at most, main chain and sub-IFDs
// together: far more than any real file holds.
constexpr std::size_t kMostIfdsPerFile = 65536;

// Which bound stopped a listing.
enum class ListingBound : std::uint8_t {
    kEntries,      // --max-entries
    kOutputBytes,  // the output bound
    kOneIfd,       // one IFD with its sub-IFDs would hold or write more than kMostBytesPerIfd
    kInterrupted,  // Ctrl-C or SIGTERM came: the listing stops at the next IFD
};

// How a listing ended: read whole, stopped at a bound, or failed.
struct ListingEnd {
    std::string error;       // why the file could not be listed; empty when it could
    bool truncated = false;  // more entries follow those handed over: a bound stopped it
    std::uint64_t entries = 0;  // the entries handed to the visitor, sub-IFDs' included
    ListingBound stoppedBy = ListingBound::kEntries;  // when truncated
};

// The position just past an entry, from its IFD's offset and its index
// (from 1), computed in 64 bits so that it cannot wrap.
inline std::uint64_t entryEnd(std::uint32_t ifdOffset, std::int32_t entryIndex) {
    return std::uint64_t{ifdOffset} + tiff::kEntryCountSize +
           std::uint64_t{tiff::kEntrySize} * static_cast<std::uint64_t>(entryIndex);
}

}  // namespace tool
