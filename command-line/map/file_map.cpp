// The map from the check's report. The regions are swept once in offset
// order: overlaps and the bytes nothing claims fall out of the sweep, as
// in the check's own overlap test. Then like neighbours become runs, and,
// on a file of more segments than a page can carry, neighbours that start
// in one part of the bar become one mixed run. The IFDs' entries are read
// raw again, only for the tables shown.
#include "map/file_map.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "check/check_context.h"
#include "check/check_file.h"
#include "tiff/file_byte_source.h"
#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"
#include "tiff/tiff_names.h"
#include "map/value_summary.h"

namespace tool {
namespace {

// Sized from the last enumerator, so kMixed must stay last: the value sizes both the word table in
// kindWord and the per-kind counters in Building, which are indexed by the kind itself.
constexpr std::size_t kSegmentKinds = static_cast<std::size_t>(SegmentKind::kMixed) + 1;
// A zoom draws its regions one by one while it holds at most this many.
constexpr std::size_t kMostZoomSegments = 400;
// The start of a zoom is rounded down to a multiple of this, so an IFD at 70,005 gives a start of
// 70,000.
constexpr std::uint64_t kZoomAlignment = 16;

// Cutting a name at its last separator gives the parent's name: "IFD 1 / EXIF" is a child of "IFD
// 1". placeIfds relies on this to rebuild the tree.
constexpr const char* kSubIfdSeparator = " / ";
// All ones, used as the third part of an EntryKey to mean the first entry of the tag, wherever its
// value lies.
constexpr std::uint64_t kAnyOffset = ~std::uint64_t{0};

// An entry of one IFD by its tag and the offset of its value (kAnyOffset:
// any), looked up once for each entry and region: hashed, as a tree's
// comparisons of these keys were a fifth of the map of a long table.
using EntryKey = std::tuple<std::uint32_t, std::uint16_t, std::uint64_t>;
struct EntryKeyHash {
    std::size_t operator()(const EntryKey& key) const {
        // The tag has 16 bits, so shifting the IFD index by 16 gives each pair its own number: IFD
        // 2 with tag 273 gives 131,345. The multiplication then spreads neighbouring pairs before
        // the offset is mixed in.
        const std::uint64_t ifdAndTag = std::uint64_t{std::get<0>(key)} << 16 | std::get<1>(key);
        return std::hash<std::uint64_t>{}(ifdAndTag * 0x9E3779B97F4A7C15u ^ std::get<2>(key));
    }
};
template <typename Value>
using EntryKeyMap = std::unordered_map<EntryKey, Value, EntryKeyHash>;
// The sub-IFD pointers of one IFD looked at for links back: a hostile IFD
// may hold 65,535 pointer entries of 65,535 values each.
constexpr std::size_t kPointersLookedAt = 4096;

// The tag by the numbering of the IFD `ifdName` names.
std::string tagLabel(std::uint16_t tag, std::string_view ifdName) {
    // A tag number can mean different things in different kinds of IFD, hence the tag space taken
    // from the path. A tag without a name there is shown by its number, as "tag 65000".
    std::string_view name = tagName(tag, tiff::tagSpaceOfPath(ifdName));
    return name.empty() ? fmt::format("tag {}", tag) : std::string(name);
}

// Region kinds without a case of their own count as image data, so a new kind of region needs a
// case here if it is to be drawn as anything else.
SegmentKind kindOf(RegionKind kind) {
    switch (kind) {
        case RegionKind::kHeader: return SegmentKind::kHeader;
        case RegionKind::kIfd: return SegmentKind::kIfd;
        case RegionKind::kValue: return SegmentKind::kValue;
        default: return SegmentKind::kImageData;
    }
}

// The kind indexes the rows, which must therefore follow the order of SegmentKind; a row left out
// at the end would leave null pointers. Only a count of exactly 1 takes the singular.
const char* kindWord(SegmentKind kind, std::size_t count) {
    static constexpr std::array<std::array<const char*, 2>, kSegmentKinds> kWords = {{
        {"header", "headers"},
        {"IFD", "IFDs"},
        {"value", "values"},
        {"strip or tile", "strips and tiles"},
        {"unreferenced span", "unreferenced spans"},
        {"run", "runs"},
    }};
    return kWords[static_cast<std::size_t>(kind)][count == 1 ? 0 : 1];
}

// A segment while it is being built: what it holds, for its label and for
// joining it with the next.
struct Building {
    MapSegment segment;
    // A gap comes from no region and keeps this default, so code that needs to recognise a gap has
    // to look at segment.kind.
    RegionKind regionKind = RegionKind::kHeader;
    // Index into the report's IFDs and equally into map_.ifds, as placeIfds keeps both in the same
    // order. In a run of several IFDs it is the first one's.
    std::uint32_t ifd = 0;
    std::uint16_t tag = 0;
    // The first and last strip or tile of a run. joins compares the next piece with the last, and
    // the label shows the range.
    std::uint32_t firstElement = 0;
    std::uint32_t lastElement = 0;
    std::array<std::size_t, kSegmentKinds> kinds{};  // regions of each kind in it
    // Empty for a gap. The first index decides the segment's target, so joining appends and never
    // reorders.
    std::vector<std::uint32_t> regions;              // indexes into the report's regions, past-end ones after

    // The end including the part past the end of the file, unlike the in-file end that sweep
    // compares.
    std::uint64_t end() const { return segment.offset + segment.length + segment.pastEnd; }
};

// Builds one map in a single call of run, whose steps hand their results on through map_,
// building_ and entryAt_. It keeps references to the map, the report and the source, so all three
// must outlive it.
class MapBuilder {
public:
    MapBuilder(FileMap& map, const FileCheck& check, ByteSource& source)
        : map_(map), report_(check.report), source_(source) {}

    // The order of the steps matters. Segments are swept, joined and labelled first; tables are
    // read before targets are looked up in them; zooms copy the segments before these are mixed;
    // and entries are linked by segment index only once building_ has its final form.
    void run() {
        map_.fileLength = source_.length();
        collectRegions();
        placeIfds();
        sweep();
        joinLikeNeighbours();
        // drawnEnd starts at the file's length and only grows, here and in placeFindings. It has
        // to be final before mixByBarPart and bucketOverlaps, since barPosition scales by it.
        map_.drawnEnd = map_.fileLength;
        for (const Building& b : building_) map_.drawnEnd = std::max(map_.drawnEnd, b.end());
        placeFindings();
        chooseTablesAndBoxes();
        readTables();
        setTargets();
        chooseZooms();
        // Zooms already hold their own copies of the segments, so mixing coarsens the bar without
        // taking detail from them.
        if (building_.size() > kMostSegments) building_ = mixByBarPart(std::move(building_));
        redrawCrowdedZooms();
        linkEntries();
        bucketOverlaps();
        findBackLinks();
        // Moves the segments out, so this has to come last: building_ holds nothing usable
        // afterwards.
        for (Building& b : building_) map_.segments.push_back(std::move(b.segment));
    }

private:
    // Every region, those wholly past the end after the others.
    void collectRegions() {
        regions_ = report_.regions;
        regions_.insert(regions_.end(), report_.regionsPastEnd.begin(), report_.regionsPastEnd.end());
        map_.regionCount = regions_.size();
        // The indexes are sorted rather than the regions, so a region's index stays the same for
        // Building::regions and linkEntries.
        order_.resize(regions_.size());
        for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
        std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
            const Region& x = regions_[a];
            const Region& y = regions_[b];
            if (x.offset != y.offset) return x.offset < y.offset;
            // At one offset the longer region comes first, so that a region lying inside another
            // is swept after it. Values of the same offset and extent compare equal and end up
            // side by side, where sweep can merge them.
            return x.length + x.pastEnd > y.length + y.pastEnd;
        });
    }

    void placeIfds() {
        std::unordered_map<std::string, std::uint32_t> byName;
        for (std::uint32_t i = 0; i < report_.ifds.size(); ++i) {
            const CheckedIfd& checked = report_.ifds[i];
            MapIfd ifd;
            ifd.name = checked.name;
            ifd.offset = checked.offset;
            ifd.entryCount = checked.entryCount;
            std::size_t cut = checked.name.rfind(kSubIfdSeparator);
            if (cut != std::string::npos) {
                // A parent is found only if the report lists it before its child. An IFD whose
                // parent is not found stays without one and is treated as part of the main chain.
                auto parent = byName.find(checked.name.substr(0, cut));
                if (parent != byName.end()) {
                    ifd.parent = parent->second;
                    map_.ifds[parent->second].children.push_back(i);
                }
            }
            // emplace keeps the first IFD of a name, so a repeated name does not take over
            // children from the earlier one.
            byName.emplace(checked.name, i);
            map_.ifds.push_back(std::move(ifd));
        }
        for (std::uint32_t i = 0; i < map_.ifds.size(); ++i)
            if (!map_.ifds[i].parent) addInChainOrder(i);
    }

    // Walks an IFD and its descendants depth first, each parent before its children, with a stack
    // of its own instead of recursion, so deep nesting cannot exhaust the call stack.
    void addInChainOrder(std::uint32_t root) {
        std::vector<std::uint32_t> stack = {root};
        while (!stack.empty()) {
            std::uint32_t at = stack.back();
            stack.pop_back();
            map_.chainOrder.push_back(at);
            const std::vector<std::uint32_t>& children = map_.ifds[at].children;
            // Pushed in reverse so that the first child is popped first. If IFD 0 has children 1
            // and 2, and 1 has child 3, the order is 0, 1, 3, 2.
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }

    Building startSegment(std::uint32_t index) {
        const Region& region = regions_[index];
        Building b;
        b.regionKind = region.kind;
        b.segment.kind = kindOf(region.kind);
        b.segment.offset = region.offset;
        b.segment.length = region.length;
        b.segment.pastEnd = region.pastEnd;
        b.ifd = region.ifd;
        b.tag = region.tag;
        b.firstElement = b.lastElement = region.element;
        b.kinds[static_cast<std::size_t>(b.segment.kind)] = 1;
        b.regions = {index};
        return b;
    }

    // The gap runs from `from` up to but not including `to`. It has no regions, so setTargets
    // gives it no target.
    void addGap(std::uint64_t from, std::uint64_t to) {
        Building b;
        b.segment.kind = SegmentKind::kUnreferenced;
        b.segment.offset = from;
        b.segment.length = to - from;
        b.kinds[static_cast<std::size_t>(SegmentKind::kUnreferenced)] = 1;
        building_.push_back(std::move(b));
    }

    // One pass in offset order: a segment per region (a value two entries
    // share is one), the gaps between what they cover, and the bytes that
    // two of them claim.
    void sweep() {
        std::uint64_t covered = 0;  // the furthest in-file byte claimed so far
        std::optional<std::size_t> reach;  // the segment that reaches it
        for (std::uint32_t index : order_) {
            const Region& region = regions_[index];
            // A region that starts past the end of the file makes no gap in front of it; the
            // in-file bytes before it are left to the check after the loop. With 8 bytes covered
            // and a region at 100, the gap is 92 bytes long from offset 8.
            if (region.offset < map_.fileLength && region.offset > covered) addGap(covered, region.offset);
            if (!building_.empty()) {
                Building& last = building_.back();
                // Two entries pointing to the same value share it rather than conflict. This comes
                // before the overlap test, and the sort has put equal extents next to each other,
                // so looking at the last segment is enough.
                if (region.kind == RegionKind::kValue && last.regionKind == RegionKind::kValue &&
                    last.segment.kind == SegmentKind::kValue && last.segment.offset == region.offset &&
                    last.segment.length == region.length && last.segment.pastEnd == region.pastEnd) {
                    last.regions.push_back(index);
                    ++last.segment.count;
                    continue;
                }
            }
            building_.push_back(startSegment(index));
            // Without pastEnd, because `covered` speaks of bytes that exist in the file.
            const std::uint64_t end = region.offset + region.length;
            // Offsets rise, so a region starting before `covered` shares bytes with the segment
            // that reached it. With 500 covered, a region from 400 to 600 gives the overlap 400 to
            // 500, and one from 400 to 450 gives 400 to 450. Both segments are marked, which also
            // keeps them out of runs.
            if (region.length > 0 && region.offset < covered && reach) {
                building_.back().segment.overlapped = true;
                building_[*reach].segment.overlapped = true;
                addOverlap(region.offset, std::min(end, covered));
            }
            // Strictly greater, so when two regions end at the same byte the earlier one remains
            // the segment that reaches it.
            if (end > covered) {
                covered = end;
                reach = building_.size() - 1;
            }
        }
        // Claims the bytes after the last region, or the whole file when there are no regions in
        // it.
        if (covered < map_.fileLength) addGap(covered, map_.fileLength);
    }

    // Spans arrive in rising order of `from`, so comparing with the last is enough to keep the
    // list sorted and disjoint. Touching spans merge too: 100 to 150 followed by 120 to 200
    // becomes offset 100, length 100.
    void addOverlap(std::uint64_t from, std::uint64_t to) {
        if (!map_.overlaps.empty()) {
            MapSpan& last = map_.overlaps.back();
            if (from <= last.offset + last.length) {
                last.length = std::max(last.offset + last.length, to) - last.offset;
                return;
            }
        }
        map_.overlaps.push_back({from, to - from});
    }

    // Strips or tiles of one IFD that follow each other, and IFDs in a row.
    static bool joins(const Building& run, const Building& next) {
        // Overlapped segments stay on their own so that the mark points at them alone. A run that
        // already goes past the end of the file cannot be continued, but its last piece may be the
        // one that does.
        if (run.segment.overlapped || next.segment.overlapped || run.segment.pastEnd > 0) return false;
        // Only pieces without a byte between them join: a gap would be a segment of its own in
        // between.
        if (next.segment.offset != run.segment.offset + run.segment.length) return false;
        if (run.segment.kind == SegmentKind::kImageData && next.segment.kind == SegmentKind::kImageData)
            return run.ifd == next.ifd && run.tag == next.tag && next.firstElement == run.lastElement + 1;
        // Any IFDs in a row join, whichever branch of the tree they belong to; the label then
        // gives their number and the name of the first.
        return run.segment.kind == SegmentKind::kIfd && next.segment.kind == SegmentKind::kIfd;
    }

    void joinLikeNeighbours() {
        std::vector<Building> joined;
        for (Building& next : building_) {
            if (!joined.empty() && joins(joined.back(), next)) {
                Building& run = joined.back();
                run.segment.length += next.segment.length;
                // Assigned rather than added: joins has made sure that the run's own pastEnd is 0.
                run.segment.pastEnd = next.segment.pastEnd;
                run.segment.count += next.segment.count;
                run.lastElement = next.lastElement;
                run.kinds[static_cast<std::size_t>(next.segment.kind)] += next.segment.count;
                run.regions.insert(run.regions.end(), next.regions.begin(), next.regions.end());
                continue;
            }
            joined.push_back(std::move(next));
        }
        building_ = std::move(joined);
        // Labels depend on the count and on the element range, so they are made only after
        // joining.
        for (Building& b : building_) b.segment.label = label(b);
    }

    std::string label(const Building& b) const {
        // The name is looked up only for kinds that belong to an IFD. Headers and gaps carry the
        // default index 0 or none of meaning, and a report without IFDs has nothing to index.
        const std::string ifd = b.segment.kind == SegmentKind::kHeader || b.segment.kind == SegmentKind::kUnreferenced ||
                                        report_.ifds.empty()
                                    ? std::string()
                                    : report_.ifds[b.ifd].name;
        switch (b.segment.kind) {
            case SegmentKind::kHeader: return "header";
            case SegmentKind::kUnreferenced: return "unreferenced";
            case SegmentKind::kIfd:
                return b.segment.count == 1 ? ifd
                                            : fmt::format("{} IFDs from {}", grouped(b.segment.count), ifd);
            case SegmentKind::kValue:
                // Here the count is the number of entries that share the value, since joins never
                // makes runs of values.
                return b.segment.count == 1
                           ? fmt::format("{} of {}", tagLabel(b.tag, ifd), ifd)
                           : fmt::format("{} of {}, shared by {} entries", tagLabel(b.tag, ifd), ifd, b.segment.count);
            case SegmentKind::kImageData: {
                // The region carries the tag of the offsets entry that led to it, which is what
                // tells tiles from strips.
                const char* piece = b.tag == tiff::kTileOffsets ? "tile" : "strip";
                if (b.firstElement == b.lastElement) return fmt::format("{} {} of {}", piece, grouped(b.firstElement), ifd);
                return fmt::format("{}s {}-{} of {}", piece, grouped(b.firstElement), grouped(b.lastElement), ifd);
            }
            default: {
                std::string parts;
                // Kinds that do not occur are left out, as in "12 regions: 1 header, 3 IFDs, 8
                // values".
                for (std::size_t k = 0; k < kSegmentKinds; ++k)
                    if (b.kinds[k] > 0)
                        parts += fmt::format("{}{} {}", parts.empty() ? "" : ", ", grouped(b.kinds[k]),
                                             kindWord(static_cast<SegmentKind>(k), b.kinds[k]));
                return fmt::format("{} regions: {}", grouped(b.segment.count), parts);
            }
        }
    }

    // Neighbours that start in one of kBarUnits parts of the bar: one run.
    std::vector<Building> mixByBarPart(std::vector<Building> segments) const {
        std::vector<Building> mixed;
        std::optional<std::uint64_t> runPart;
        for (Building& next : segments) {
            // The conversion cuts off the fraction, so with 1,000 units a position of 0.2504 falls
            // in part 250, and so does all that starts from 0.250 up to 0.251.
            const auto part = static_cast<std::uint64_t>(barPosition(map_, next.segment.offset) * kBarUnits);
            if (!mixed.empty() && runPart == part) {
                Building& run = mixed.back();
                // The greater of the two ends, as a long region may reach beyond the next one that
                // starts inside it.
                const std::uint64_t end = std::max(run.end(), next.end());
                run.segment.kind = SegmentKind::kMixed;
                // Only the part inside the file counts as length. In a file of 1,000 bytes, a run
                // from 900 to 1,200 has length 100 and pastEnd 200; one that starts at 1,100 has
                // length 0 and all of its extent in pastEnd.
                run.segment.length =
                    run.segment.offset < map_.fileLength ? std::min(end, map_.fileLength) - run.segment.offset : 0;
                run.segment.pastEnd = end - (run.segment.offset + run.segment.length);
                run.segment.count += next.segment.count;
                run.segment.overlapped = run.segment.overlapped || next.segment.overlapped;
                for (std::size_t k = 0; k < kSegmentKinds; ++k) run.kinds[k] += next.kinds[k];
                run.regions.insert(run.regions.end(), next.regions.begin(), next.regions.end());
                continue;
            }
            // The part is that of the run's first segment. A segment that stays alone in its part
            // keeps its kind and its label.
            runPart = part;
            mixed.push_back(std::move(next));
        }
        for (Building& b : mixed)
            if (b.segment.kind == SegmentKind::kMixed) b.segment.label = label(b);
        return mixed;
    }

    void bucketOverlaps() {
        if (map_.overlaps.size() <= kMostSegments) return;
        std::vector<MapSpan> coarse;
        std::optional<std::uint64_t> runPart;
        for (const MapSpan& span : map_.overlaps) {
            const auto part = static_cast<std::uint64_t>(barPosition(map_, span.offset) * kBarUnits);
            if (!coarse.empty() && runPart == part) {
                // The merged span also takes in the bytes between the two: offset 100 with length
                // 10 and offset 150 with length 20 become offset 100 with length 70. Spans are
                // sorted and disjoint, so the later one always ends last.
                coarse.back().length = span.offset + span.length - coarse.back().offset;
                continue;
            }
            runPart = part;
            coarse.push_back(span);
        }
        map_.overlaps = std::move(coarse);
    }

    // The first IFD of that name, or nothing. The index returned serves for report_.ifds as well.
    std::optional<std::uint32_t> ifdNamed(const std::string& name) const {
        for (std::uint32_t i = 0; i < map_.ifds.size(); ++i)
            if (map_.ifds[i].name == name) return i;
        return std::nullopt;
    }

    // Gives each finding a place on the bar, from the most exact information it has: its own
    // offset, else its whole IFD, else the header. One that names an IFD the map does not have
    // stays without a span.
    void placeFindings() {
        const RepairPrediction& repair = report_.repair;
        for (const Finding& finding : report_.findings) {
            MapFinding placed{finding, std::nullopt, ""};
            const Where& where = finding.where;
            if (where.offset) {
                // At least one byte, so that a finding with no length, or a length of 0, still has
                // an extent to draw.
                placed.span = MapSpan{*where.offset, std::max<std::uint64_t>(where.length.value_or(1), 1)};
            } else if (where.ifd.empty()) {
                placed.span = MapSpan{0, report_.layout.headerSize()};
            } else if (std::optional<std::uint32_t> ifd = ifdNamed(where.ifd)) {
                const CheckedIfd& checked = report_.ifds[*ifd];
                const Layout& layout = report_.layout;
                // From the entry count to the link to the next IFD, as the declared count has it:
                // a classic IFD of 14 entries takes 2 + 14 * 12 + 4 = 174 bytes.
                placed.span = MapSpan{checked.offset,
                                      addOrMax(layout.entryCountSize() + layout.linkSize(),
                                               multiplyOrMax(layout.entrySize(), checked.entryCount))};
            }
            // The sentence needs all three numbers, so a repair with one of them absent adds
            // nothing. repairedEnd is read only when endsAtAStructure is set, which therefore has
            // to imply that it has a value.
            if (finding.fixable && repair.stripOffset && repair.byteCount && repair.repairedByteCount)
                placed.repair = fmt::format(
                    "taglens fix would set the StripByteCounts of IFD 1 from {} to {}, so that the strip at "
                    "offset {} ends {}",
                    grouped(*repair.byteCount), grouped(*repair.repairedByteCount), grouped(*repair.stripOffset),
                    repair.endsAtAStructure
                        ? fmt::format("where the next structure of the file starts (offset {})",
                                      grouped(*repair.repairedEnd))
                        : fmt::format("at the end of the file ({} bytes)", grouped(map_.fileLength)));
            // A finding may point past every region, and the bar has to stretch to show it.
            if (placed.span) map_.drawnEnd = std::max(map_.drawnEnd, placed.span->offset + placed.span->length);
            map_.findings.push_back(std::move(placed));
        }
        for (std::size_t code = 0; code < kCheckCodeCount; ++code)
            if (std::size_t more = report_.notListed(static_cast<CheckCode>(code)))
                map_.notListed.emplace_back(std::string(codeInfo(static_cast<CheckCode>(code)).name), more);
    }

    // The first bytes, where the header and often the IFDs lie, and the
    // bytes from the first and the last IFD of the chain when they lie
    // further on (a writer that puts the image first puts them at the end).
    void chooseZooms() {
        // A file that fits in one window gains nothing from a zoom. Past this line fileLength
        // exceeds kZoomBytes, which the subtraction further down needs in order not to wrap.
        if (map_.fileLength <= kZoomBytes) return;
        std::vector<MapSpan> windows = {{0, kZoomBytes}};
        std::vector<std::uint64_t> places;
        for (const MapIfd& ifd : map_.ifds)
            if (!ifd.parent) places.push_back(ifd.offset);
        // Keeps the first and the last: offsets a, b, c, d become a, d.
        if (places.size() > 2) places.erase(places.begin() + 1, places.end() - 1);
        for (std::uint64_t place : places) {
            const bool shown = std::any_of(windows.begin(), windows.end(), [&](const MapSpan& w) {
                return place >= w.offset && place < w.offset + w.length;
            });
            if (shown || place >= map_.fileLength || windows.size() == kMostZooms) continue;
            // Held back far enough from the end of the file that a full window would fit after it.
            std::uint64_t start = std::min(place / kZoomAlignment * kZoomAlignment, map_.fileLength - kZoomBytes);
            start = std::max(start, windows.back().offset + windows.back().length);
            windows.push_back({start, std::min(kZoomBytes, map_.fileLength - start)});
        }
        for (const MapSpan& window : windows) {
            MapZoom zoom{window, {}};
            for (const Building& b : building_) {
                // Segments are in order of offset, so none after this one can start inside the
                // window.
                if (b.segment.offset >= window.offset + window.length) break;
                // A segment that crosses the window's edge is copied with its full extent, not cut
                // to the window.
                if (b.segment.offset + b.segment.length > window.offset) zoom.segments.push_back(b.segment);
            }
            map_.zooms.push_back(std::move(zoom));
        }
    }

    // A zoom of many regions draws the bar's runs instead.
    void redrawCrowdedZooms() {
        // Has to follow the mixing step, as otherwise building_ would still hold the same single
        // regions that made the zoom crowded.
        for (MapZoom& zoom : map_.zooms) {
            if (zoom.segments.size() <= kMostZoomSegments) continue;
            zoom.segments.clear();
            for (const Building& b : building_)
                if (b.segment.offset < zoom.window.offset + zoom.window.length && b.end() > zoom.window.offset)
                    zoom.segments.push_back(b.segment);
        }
    }

    void chooseTablesAndBoxes() {
        std::set<std::string> named;
        // An IFD that a finding names gets its table even when kMostTables is reached, so the
        // reader can always see the entries a finding speaks of.
        for (const Finding& finding : report_.findings) named.insert(finding.where.ifd);
        std::size_t tables = 0;
        for (std::uint32_t i : map_.chainOrder) {
            MapIfd& ifd = map_.ifds[i];
            if (tables < kMostTables || named.count(ifd.name)) {
                ifd.tabled = true;
                ++tables;
            }
        }
        std::vector<std::uint32_t> main;
        for (std::uint32_t i = 0; i < map_.ifds.size(); ++i)
            if (!map_.ifds[i].parent) main.push_back(i);
        for (std::size_t n = 0; n < main.size(); ++n) {
            // Leaves out the middle of a long chain. With a head of 3, a tail of 2 and 10 IFDs,
            // those at 3 to 7 are skipped and counted, and 0 to 2, 8 and 9 are boxed.
            if (n >= kChainHead && n + kChainTail < main.size()) {
                ++map_.boxesLeftOut;
                continue;
            }
            // Sub-IFDs are boxed along with their main IFD. The order does not matter here, so
            // children are pushed as they come.
            std::vector<std::uint32_t> stack = {main[n]};
            while (!stack.empty()) {
                MapIfd& ifd = map_.ifds[stack.back()];
                stack.pop_back();
                ifd.boxed = true;
                stack.insert(stack.end(), ifd.children.begin(), ifd.children.end());
            }
        }
    }

    void readTables() {
        std::size_t rowsLeft = kMostTableRows;
        for (MapIfd& ifd : map_.ifds) {
            if (!ifd.tabled || ifd.offset >= map_.fileLength) continue;
            // Two bounds apply: the rows of one table and the rows left for the whole page. With
            // 100 rows for a table and 30 left for the page, an IFD of 230 entries shows 30 and
            // reports 70 left out, since its table would have ended at 100 anyway.
            const std::size_t rows = std::min(kMostTableEntries, rowsLeft);
            RawIfd raw = readRawIfd(source_, report_.layout, ifd.offset, rows);
            rowsLeft -= raw.entries.size();
            // What a table would have shown but for the page's rows.
            if (rows < kMostTableEntries)
                ifd.entriesLeftOut = static_cast<std::uint32_t>(std::min<std::uint64_t>(raw.entriesNotRead, kMostTableEntries - rows));
            for (const RawEntry& entry : raw.entries) {
                MapEntry shown;
                shown.tag = entry.tag;
                shown.type = entry.type;
                shown.count = entry.count;
                ValueSpan span = valueSpan(entry);
                // Left unset for values held in the entry itself and for unknown types, whose size
                // and so whose place cannot be told. linkEntries takes an unset offset to mean the
                // IFD's own segment.
                if (span.knownType && !span.inField) shown.valueOffset = span.offset;
                ValueSummary summary = valueSummary(source_, entry);
                shown.value = std::move(summary.text);
                shown.valueUtf8 = summary.utf8;
                // The index comes from the element's place in the vector, so map_.ifds must not
                // grow during this loop.
                const auto index = static_cast<std::uint32_t>(&ifd - map_.ifds.data());
                const auto number = static_cast<std::uint32_t>(ifd.entries.size());
                // emplace keeps the first entry when a tag is repeated. The second key, with the
                // exact offset, still finds a repeated tag whose value lies elsewhere.
                entryAt_.emplace(std::make_tuple(index, entry.tag, kAnyOffset), number);
                if (shown.valueOffset) entryAt_.emplace(std::make_tuple(index, entry.tag, *shown.valueOffset), number);
                ifd.entries.push_back(std::move(shown));
            }
        }
    }

    // Each segment's entry or table.
    void setTargets() {
        // A segment of several regions leads to the first of them: a shared value to the entry of
        // the first region merged, a run of strips to the entry of its first strip.
        for (Building& b : building_)
            if (!b.regions.empty()) b.segment.target = targetOf(regions_[b.regions.front()]);
    }

    // Each entry's and IFD's segment on the bar.
    void linkEntries() {
        // The inverse of Building::regions. Each region lies in exactly one segment, as joining
        // and mixing carry the indexes along, so every element is filled in.
        std::vector<std::uint32_t> segmentOf(regions_.size());
        for (std::uint32_t s = 0; s < building_.size(); ++s)
            for (std::uint32_t region : building_[s].regions) segmentOf[region] = s;
        // (ifd, tag, offset) of values; (ifd, tag) of image data.
        EntryKeyMap<std::uint32_t> valueRegion;
        std::map<std::pair<std::uint32_t, std::uint16_t>, std::uint32_t> dataRegion;
        for (std::uint32_t r = 0; r < regions_.size(); ++r) {
            const Region& region = regions_[r];
            if (region.kind == RegionKind::kValue)
                valueRegion.emplace(std::make_tuple(region.ifd, region.tag, region.offset), r);
            // Only the first region of each IFD and tag is kept, so the offsets entry leads to one
            // strip or tile out of possibly thousands.
            if (region.kind == RegionKind::kImageData) dataRegion.emplace(std::make_pair(region.ifd, region.tag), r);
            if (region.kind == RegionKind::kIfd && region.ifd < map_.ifds.size() && !map_.ifds[region.ifd].segment)
                map_.ifds[region.ifd].segment = segmentOf[r];
        }
        for (std::uint32_t i = 0; i < map_.ifds.size(); ++i) {
            MapIfd& ifd = map_.ifds[i];
            for (MapEntry& entry : ifd.entries) {
                // These entries lead to the image data itself rather than to the array of offsets;
                // the array is used only when no data region was recorded.
                if (entry.tag == tiff::kStripOffsets || entry.tag == tiff::kTileOffsets) {
                    auto data = dataRegion.find({i, entry.tag});
                    if (data != dataRegion.end()) entry.segment = segmentOf[data->second];
                }
                if (!entry.segment && entry.valueOffset) {
                    auto value = valueRegion.find({i, entry.tag, *entry.valueOffset});
                    if (value != valueRegion.end()) entry.segment = segmentOf[value->second];
                }
                // A value held in the entry lies inside the IFD. An entry whose offset matches no
                // region stays without a segment.
                if (!entry.segment && !entry.valueOffset) entry.segment = ifd.segment;
            }
        }
    }

    // Picks the most exact target the page has: the entry, else the IFD's table, else its box in
    // the chain, else none. It needs entryAt_ filled and the tabled and boxed flags set.
    MapTarget targetOf(const Region& region) const {
        if (region.kind == RegionKind::kHeader) return {MapTarget::Kind::kHeader, 0, 0};
        if (region.ifd >= map_.ifds.size()) return {};
        const MapIfd& ifd = map_.ifds[region.ifd];
        if (!ifd.tabled) return ifd.boxed ? MapTarget{MapTarget::Kind::kChainBox, region.ifd, 0} : MapTarget{};
        if (region.kind == RegionKind::kIfd) return {MapTarget::Kind::kIfdTable, region.ifd, 0};
        // Image data belongs to the first entry of its tag, a value to the
        // first entry of its tag whose values lie there.
        const std::uint64_t at = region.kind == RegionKind::kImageData ? kAnyOffset : region.offset;
        auto entry = entryAt_.find({region.ifd, region.tag, at});
        if (entry != entryAt_.end()) return {MapTarget::Kind::kEntry, region.ifd, entry->second};
        // The table is there but the entry is not, for example because the row bound cut it off.
        return {MapTarget::Kind::kIfdTable, region.ifd, 0};
    }

    // The main chain's last link, and sub-IFD pointers, that lead to an IFD
    // already drawn other than their own child.
    void findBackLinks() {
        std::optional<std::uint32_t> lastMain;
        std::unordered_map<std::uint64_t, std::uint32_t> mainAt;
        for (std::uint32_t i = 0; i < map_.ifds.size(); ++i) {
            if (map_.ifds[i].parent) continue;
            // For several main IFDs at one offset the first is kept; lastMain ends as the one
            // whose link closes the chain.
            mainAt.emplace(map_.ifds[i].offset, i);
            lastMain = i;
        }
        if (lastMain && map_.ifds[*lastMain].offset < map_.fileLength) {
            // Asks for 0 entries, as only the link is wanted.
            RawIfd raw = readRawIfd(source_, report_.layout, map_.ifds[*lastMain].offset, 0);
            auto to = mainAt.find(raw.link);
            if (raw.link != 0 && to != mainAt.end())
                map_.backLinks.push_back({*lastMain, to->second,
                                          fmt::format("loop: the link of {} leads back to {} (offset {})",
                                                      map_.ifds[*lastMain].name, map_.ifds[to->second].name,
                                                      grouped(raw.link))});
        }
        TagSet pointerTags;
        for (const tiff::SubIfdPointer& pointer : tiff::kSubIfdPointers) pointerTags.set(pointer.tag);
        for (std::uint32_t i = 0; i < map_.ifds.size(); ++i) {
            const MapIfd& ifd = map_.ifds[i];
            // Only boxed IFDs are searched, which also bounds the reading on a file with a long
            // chain.
            if (!ifd.boxed || ifd.offset >= map_.fileLength) continue;
            RawIfd raw = readRawIfdKeeping(source_, report_.layout, ifd.offset, 0xFFFF, &pointerTags);
            // The budget is counted in values and starts anew for each IFD.
            std::size_t budget = kPointersLookedAt;
            for (const RawEntry& entry : raw.entries) {
                if (!tiff::holdsOffsets(entry.type, entry.layout.bigTiff)) continue;
                const std::uint32_t size = elementSize(entry);
                // Also keeps the division below from dividing by zero.
                if (size == 0) continue;
                if (budget == 0) break;
                // Reads no more values than the budget allows: at most 4,096 * 4 = 16,384 bytes
                // for an entry of 4-byte offsets.
                ValueBytes values = readValueBytes(source_, entry, std::size_t{size} * budget);
                const std::size_t count = values.bytes.size() / size;
                // An entry that yields no values still costs 1, so a table full of such pointers
                // ends as well. The inner minimum keeps the unsigned budget from wrapping below 0.
                budget -= std::min(budget, std::max<std::size_t>(count, 1));
                for (std::size_t v = 0; v < count; ++v)
                    linkBackFrom(i, entry.tag, unsignedElement(values, entry.type, v), mainAt);
            }
        }
    }

    void linkBackFrom(std::uint32_t from, std::uint16_t tag, std::uint64_t offset,
                      const std::unordered_map<std::uint64_t, std::uint32_t>& mainAt) {
        const MapIfd& ifd = map_.ifds[from];
        // A pointer to its own child is the ordinary case and no loop.
        for (std::uint32_t child : ifd.children)
            if (map_.ifds[child].offset == offset) return;
        std::optional<std::uint32_t> to;
        if (auto main = mainAt.find(offset); main != mainAt.end()) to = main->second;
        // After the main chain, looks among the IFD itself and its ancestors, so a pointer to its
        // own IFD is found at the first step. An IFD in another branch is not looked for and gives
        // no back link.
        for (std::optional<std::uint32_t> up = from; !to && up; up = map_.ifds[*up].parent)
            if (map_.ifds[*up].offset == offset) to = *up;
        if (!to) return;
        map_.backLinks.push_back({from, *to,
                                  fmt::format("loop: the {} pointer of {} leads back to {} (offset {})",
                                              tagLabel(tag, ifd.name), ifd.name, map_.ifds[*to].name, grouped(offset))});
    }

    FileMap& map_;
    const CheckReport& report_;
    ByteSource& source_;
    std::vector<Region> regions_;
    std::vector<std::uint32_t> order_;
    // The segments in order of offset: first as swept, then joined, then mixed when there are too
    // many. Indexes into it are valid only after the last of these steps.
    std::vector<Building> building_;
    // The tabled entries by (IFD, tag, value offset), and by (IFD, tag)
    // with kAnyOffset: the first of each.
    EntryKeyMap<std::uint32_t> entryAt_;
};

}  // namespace

// Maps an offset to a position from 0 to 1 on the bar. drawnEnd must not be below fileLength, or
// the unsigned subtraction would wrap.
double barPosition(const FileMap& map, std::uint64_t offset) {
    const double length = static_cast<double>(map.fileLength);
    const double beyond = static_cast<double>(map.drawnEnd - map.fileLength);
    const double at = static_cast<double>(offset);
    if (map.drawnEnd == 0) return 0;
    // One scale for everything while the part past the end is no longer than the file: with 1,000
    // bytes of file drawn to 1,200, offset 600 lies at 0.5.
    if (beyond <= length) return std::min(at, static_cast<double>(map.drawnEnd)) / (length + beyond);
    // Otherwise the file keeps the left half, so that a far stray offset cannot squeeze it to
    // nothing: offset 500 of 1,000 lies at 0.25.
    if (at <= length) return 0.5 * at / length;
    // The right half has its own scale. With 1,000 bytes of file drawn to 101,000, offset 51,000
    // lies at 0.5 + 0.5 * 50,000 / 100,000 = 0.75. Offsets beyond drawnEnd stay at 1.
    return 0.5 + 0.5 * std::min(at - length, beyond) / beyond;
}

// Lists the verdicts that leave nothing to draw, so a verdict added later counts as drawn unless
// it is named here.
bool drawn(CheckVerdict verdict) {
    return verdict != CheckVerdict::kNotChecked && verdict != CheckVerdict::kFailed && verdict != CheckVerdict::kNotTiff;
}

FileMap buildFileMap(const std::string& name, const FileCheck& check, ByteSource& source) {
    FileMap map;
    map.name = name;
    map.verdict = check.verdict;
    map.reason = check.reason;
    map.errors = check.report.count(Severity::kError);
    map.warnings = check.report.count(Severity::kWarning);
    // The map of a file that is not drawn has its name, verdict, reason and counts, but no
    // segments, and the source is not touched.
    if (!drawn(check.verdict)) return map;
    MapBuilder(map, check, source).run();
    return map;
}

FileMap buildFileMap(const std::string& path, const CheckBudget& budget) {
    FileCheck check = checkFile(path, budget);
    std::unique_ptr<FileByteSource> source;
    if (drawn(check.verdict)) {
        source = FileByteSource::open(path, check.reason);
        // The check could read the file but it cannot be opened again, so the verdict changes to
        // one that is not drawn.
        if (!source) check.verdict = CheckVerdict::kFailed;
    }
    // Stands in where there is no source, since the other overload takes a reference. It is never
    // read: without a source the verdict is one that returns early.
    MemoryByteSource nothing({});
    return buildFileMap(path, check, source ? static_cast<ByteSource&>(*source) : nothing);
}

}  // namespace tool
