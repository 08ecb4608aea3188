// What `taglens map` draws of one file, built on its check: the bytes in
// order as segments by kind (the check's regions, the bytes none of them
// claims, runs of like regions drawn as one), where regions overlap, the
// IFDs as a tree with the links that lead back, each IFD's entries read
// raw, and the findings with the span each one marks. Bounded whatever
// the file: see the k-constants below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/check_file.h"

namespace tool {

// At most this many segments go on the bar; past it, neighbours that
// share one of kBarUnits parts of the file are drawn as one mixed run.
constexpr std::size_t kMostSegments = 1500;
constexpr std::uint64_t kBarUnits = 1000;
// The IFDs whose tables of entries a page shows (in chain order, and
// every IFD a finding names), and the entries of one table.
constexpr std::size_t kMostTables = 200;
constexpr std::size_t kMostTableEntries = 1000;
// The rows of all the tables of a page together, so that the page stays
// within its bound (output/map_html.h); the tables after they run out are
// shown shorter or empty, with a count of what was left out.
constexpr std::size_t kMostTableRows = 5000;
// IFDs of the main chain drawn as boxes before and after the ones left out.
constexpr std::size_t kChainHead = 100;
constexpr std::size_t kChainTail = 10;
// Windows of the first bytes and of the chain's first and last IFDs,
// drawn again to their own scale below the bar.
constexpr std::uint64_t kZoomBytes = 4096;
constexpr std::size_t kMostZooms = 3;

enum class SegmentKind : std::uint8_t { kHeader, kIfd, kValue, kImageData, kUnreferenced, kMixed };

// Where a segment or an entry links to.
struct MapTarget {
    enum class Kind : std::uint8_t { kNone, kHeader, kIfdTable, kEntry, kChainBox } kind = Kind::kNone;
    std::uint32_t ifd = 0;
    std::uint32_t entry = 0;
};

struct MapSegment {
    SegmentKind kind = SegmentKind::kUnreferenced;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;   // bytes within the file
    std::uint64_t pastEnd = 0;  // bytes claimed past the end of the file
    std::uint32_t count = 1;    // regions drawn as this one
    bool overlapped = false;    // another region claims some of its bytes
    std::string label;          // "IFD 2", "strips 1-8 of IFD 1", "StripByteCounts of IFD 1"
    MapTarget target;           // the entry or table it belongs to
};

struct MapSpan {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct MapZoom {
    MapSpan window;
    std::vector<MapSegment> segments;  // those that lie in it, runs drawn apart where few enough
};

struct MapEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::optional<std::uint64_t> valueOffset;  // values outside the entry
    std::string value;                         // the values as text (map/value_summary.h)
    bool valueUtf8 = false;                    // the text reads as UTF-8, not Latin-1
    std::optional<std::uint32_t> segment;      // its region on the bar
};

struct MapIfd {
    std::string name;
    std::uint64_t offset = 0;
    std::uint32_t entryCount = 0;
    std::optional<std::uint32_t> parent;  // the IFD whose pointer leads here
    std::vector<std::uint32_t> children;  // its sub-IFDs, in pointer order
    bool tabled = false;                  // its table of entries is shown
    bool boxed = false;                   // it is drawn in the chain
    std::vector<MapEntry> entries;        // when tabled: at most kMostTableEntries
    std::uint32_t entriesLeftOut = 0;     // entries its table would show, left out by kMostTableRows
    std::optional<std::uint32_t> segment;  // its region on the bar
};

// A link that leads back: the main chain's last link to an IFD before it,
// or a sub-IFD pointer into the main chain or up its own path.
struct MapBackLink {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::string label;
};

struct MapFinding {
    Finding finding;
    std::optional<MapSpan> span;  // what it marks on the bar
    std::string repair;           // for a fixable one: what `taglens fix` would change
};

struct FileMap {
    std::string name;  // the file as the user named it
    std::uint64_t fileLength = 0;
    CheckVerdict verdict = CheckVerdict::kFailed;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::string reason;  // why the file was not checked, is no TIFF, or failed
    std::vector<MapFinding> findings;
    std::vector<std::pair<std::string, std::size_t>> notListed;  // code name, findings not listed
    std::vector<MapSegment> segments;                           // in file order
    std::vector<MapSpan> overlaps;                              // bytes claimed twice or more
    std::vector<MapZoom> zooms;                                 // windows drawn to their own scale
    std::uint64_t drawnEnd = 0;  // the last byte any region claims, past the end or not
    std::vector<MapIfd> ifds;    // as CheckReport::ifds
    std::vector<std::uint32_t> chainOrder;  // every IFD, each main one followed by its sub-IFDs
    std::vector<MapBackLink> backLinks;
    std::size_t regionCount = 0;   // regions the check placed, before runs were drawn as one
    std::size_t boxesLeftOut = 0;  // main-chain IFDs not drawn
};

// Where a byte offset lies on the bar, from 0 to 1: the file to scale,
// and past its end what regions claim, to the same scale when that is no
// longer than the file, else squeezed into as much room as the file has.
double barPosition(const FileMap& map, std::uint64_t offset);

// Checks the file and builds its map. The verdict says whether there is
// one: a verdict not drawn() leaves only `reason`.
FileMap buildFileMap(const std::string& path, const CheckBudget& budget = {});

// The map of bytes already checked: `check` as checkFile gave it for the
// file `source` reads.
FileMap buildFileMap(const std::string& name, const FileCheck& check, ByteSource& source);

// Whether a check of this verdict has a map: not for a file that is no
// TIFF, one the tool does not read, or one that failed.
bool drawn(CheckVerdict verdict);

}  // namespace tool
