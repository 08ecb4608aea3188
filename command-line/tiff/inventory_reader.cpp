// Reading an inventory's values and sub-IFDs raw.
#include "tiff/inventory_reader.h"

#include <fmt/core.h>

#include <algorithm>

#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"
#include "tiff/value_text.h"

namespace tool {
namespace {

// The sub-IFD a pointer tag leads to, by name; empty for other tags.
std::string_view subIfdName(std::uint16_t tag) {
    switch (tag) {
        case tiff::kExifIfd: return "EXIF";
        case tiff::kGpsIfd: return "GPS";
        case tiff::kInteroperabilityIfd: return "Interoperability";
        case tiff::kSubIfds: return "SubIFD";
        default: return {};
    }
}

// A pointer is an offset held as LONG or IFD, or in a BigTIFF file as LONG8 or IFD8.
bool holdsOffsets(const RawEntry& entry) {
    return entry.type == tiff::kLong || entry.type == tiff::kIfd ||
           (entry.layout.bigTiff && (entry.type == tiff::kLong8 || entry.type == tiff::kIfd8));
}

// Both tests must hold: a pointer tag stored with another type is listed like a plain entry and
// not followed.
bool isPointer(const RawEntry& entry) { return !subIfdName(entry.tag).empty() && holdsOffsets(entry); }

}  // namespace

// The result has one element per entry, empty where nothing was decoded, because callers pair
// values and entries by index.
std::vector<EntryValues> InventoryReader::valuesOf(ByteSource& source, const std::vector<RawEntry>& entries) {
    std::vector<EntryValues> values;
    values.reserve(entries.size());
    for (const RawEntry& entry : entries) {
        // Pointers are decoded even without `withValues_`, since addSubIfds takes the offsets to
        // follow from these values.
        if (withValues_ || isPointer(entry))
            values.push_back(decodeValues(source, entry, valueBudget_));
        else
            values.emplace_back();
    }
    return values;
}

void InventoryReader::fillEntry(ByteSource& source, const RawEntry& raw, EntryValues&& values, Entry& entry) {
    entry.tag = raw.tag;
    entry.type = raw.type;
    entry.count = raw.count;
    entry.values = std::move(values);
    if (!ownTexts_) return;  // the library's come afterwards
    const ValueSpan span = valueSpan(raw);
    // An offset is given only for values outside the entry; those in the value field, or of an
    // unknown type, get 0.
    entry.dataOffset = span.knownType && !span.inField ? span.offset : 0;
    entry.text = valueText(source, raw, valueBudget_);
}

bool InventoryReader::readIfd(ByteSource& source, std::int32_t number, std::uint64_t maxEntries, Ifd& into) {
    if (!walked_) walkChain(source);
    into.number = number;
    into.subIfds.clear();
    into.entries.clear();
    // A number outside the chain leaves the entries and sub-IFDs empty and still returns true, as
    // nothing was held back by the cap.
    if (number < 1 || static_cast<std::size_t>(number) > chain_.size()) return true;
    into.offset = chain_[static_cast<std::size_t>(number - 1)];
    RawIfd ifd = readRawIfd(source, layout_, *into.offset, maxEntries);
    std::vector<RawEntry> entries = std::move(ifd.entries);
    // The entry the end of the file cuts is listed with its missing bytes 0,
    // as the library lists it.
    if (ifd.cutEntry && ifd.entriesNotRead == 0 && entries.size() < maxEntries) entries.push_back(*ifd.cutEntry);
    // The count as the file states it, which can be larger than the number of entries listed.
    into.declaredEntries = ifd.entryCount;
    std::vector<EntryValues> values = valuesOf(source, entries);
    into.entries.resize(entries.size());
    // The values are copied, not moved, because addSubIfds below still reads the pointers' offsets
    // from them. Without `withValues_` the listed entry gets none, though the pointers were
    // decoded.
    for (std::size_t e = 0; e < entries.size(); ++e)
        fillEntry(source, entries[e], withValues_ ? EntryValues(values[e]) : EntryValues{}, into.entries[e]);
    addSubIfds(source, entries, values, fmt::format("IFD {}", number), 1, into.subIfds);
    // Only entries the file holds past the cap make this false: with 10 declared, 8 in the file
    // and a cap of 5, 3 are not read.
    return ifd.entriesNotRead == 0;
}

// Registers every IFD of the chain in `listed_` before any pointer is followed, so a pointer to a
// later IFD of the chain is recognised too.
void InventoryReader::walkChain(ByteSource& source) {
    walked_ = true;
    std::uint64_t offset = firstIfd_;
    for (std::int32_t number = 1; number <= ifdCount_; ++number) {
        chain_.push_back(offset);
        listed_.emplace(offset, fmt::format("IFD {}", number));
        // The last IFD's link is not followed, so the walk ends by the count even where the links
        // form a loop.
        if (number == ifdCount_) break;
        // A cap of 0 entries skips the table and reads little more than the count and the link.
        offset = readRawIfd(source, layout_, offset, 0).link;
    }
}

std::vector<RawListedIfd> InventoryReader::read(ByteSource& source, std::int32_t first, std::int32_t last) {
    if (!walked_) walkChain(source);
    std::vector<RawListedIfd> window;
    // `first` must be at least 1, as the index below is `number - 1`; a `last` past the chain is
    // cut to its end.
    for (std::int32_t number = first; number <= last && static_cast<std::size_t>(number) <= chain_.size(); ++number) {
        RawIfd ifd = readRawIfd(source, layout_, chain_[static_cast<std::size_t>(number - 1)]);
        RawListedIfd& listed = window.emplace_back();
        listed.values = valuesOf(source, ifd.entries);
        addSubIfds(source, ifd.entries, listed.values, fmt::format("IFD {}", number), 1, listed.subIfds);
    }
    return window;
}

std::map<std::int32_t, std::vector<Ifd>> InventoryReader::subIfds(ByteSource& source, std::int32_t first,
                                                                  std::int32_t last) {
    // `listed_` and `subIfds_` last as long as the reader and are shared with read and readIfd, so
    // a sub-IFD met in an earlier call is only named here, without its entries.
    if (!walked_) walkChain(source);
    std::map<std::int32_t, std::vector<Ifd>> found;
    for (std::int32_t number = first; number <= last && static_cast<std::size_t>(number) <= chain_.size(); ++number) {
        RawIfd ifd = readRawIfd(source, layout_, chain_[static_cast<std::size_t>(number - 1)]);
        if (std::none_of(ifd.entries.begin(), ifd.entries.end(), isPointer)) continue;  // most pages
        std::vector<Ifd> subs;
        addSubIfds(source, ifd.entries, valuesOf(source, ifd.entries), fmt::format("IFD {}", number), 1, subs);
        // Pointers that are all 0 add nothing, so such an IFD gets no place in the map.
        if (!subs.empty()) found.emplace(number, std::move(subs));
    }
    return found;
}

// Goes down depth first: each new sub-IFD is read, then its own pointers are followed one level
// deeper. `values` must run parallel to `entries`.
void InventoryReader::addSubIfds(ByteSource& source, const std::vector<RawEntry>& entries,
                                 const std::vector<EntryValues>& values, const std::string& parentPath, int depth,
                                 std::vector<Ifd>& into) {
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const RawEntry& pointer = entries[e];
        if (!isPointer(pointer)) continue;
        std::string_view name = subIfdName(pointer.tag);
        const std::vector<std::int64_t>& offsets = values[e].integers;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            // The cast back to unsigned restores the bits of an offset of 2^63 or more, held as a
            // negative number.
            auto offset = static_cast<std::uint64_t>(offsets[i]);
            if (offset == 0) continue;  // no IFD
            // Past either limit the pointer is dropped without a trace in `into`. The chain's own
            // pointers have depth 1, so depth 4 is still listed.
            if (depth > kDeepestSubIfd || subIfds_ >= kMostSubIfds) continue;
            ++subIfds_;
            Ifd& sub = into.emplace_back();
            // The number is the place in the pointer's value, zeros included: offsets 0 and 500
            // list only "SubIFD 2".
            sub.name = offsets.size() > 1 ? fmt::format("{} {}", name, i + 1) : std::string(name);
            sub.pointerTag = pointer.tag;
            sub.offset = offset;
            auto seen = listed_.find(offset);
            if (seen != listed_.end()) {
                sub.listedAs = seen->second;
                continue;
            }
            const std::string path = parentPath + " / " + sub.name;
            // Registered before its entries are read and followed, so a pointer from below back to
            // this sub-IFD ends at the lookup above.
            listed_.emplace(offset, path);
            RawIfd raw = readRawIfd(source, layout_, offset);
            sub.declaredEntries = raw.entryCount;
            std::vector<EntryValues> subValues = valuesOf(source, raw.entries);
            for (std::size_t k = 0; k < raw.entries.size(); ++k)
                fillEntry(source, raw.entries[k], EntryValues(subValues[k]), sub.entries.emplace_back());
            // The recursion appends to `sub.subIfds`, not to `into`, so the reference `sub` stays
            // valid.
            addSubIfds(source, raw.entries, subValues, path, depth + 1, sub.subIfds);
        }
    }
}

}  // namespace tool
