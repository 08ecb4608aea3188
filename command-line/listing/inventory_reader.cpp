// Reading an inventory's values and sub-IFDs raw.
#include "listing/inventory_reader.h"

#include <fmt/core.h>

#include <algorithm>

#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"
#include "tiff/tiff_names.h"
#include "tiff/value_text.h"

namespace tool {
namespace {

// The values a text listing shows beside the library's text
// (output/display_text.h): a text's, to read it as UTF-8 or Latin-1; bytes
// that may be text; and values that have names.
bool shownInText(const RawEntry& entry) {
    return entry.type == tiff::kAscii || entry.type == tiff::kByte || entry.type == tiff::kUndefined ||
           mostMeaningBytes(entry.tag) > 0;
}

bool isPointer(const RawEntry& entry) {
    return tiff::subIfdPointer(entry.tag) != nullptr && tiff::holdsOffsets(entry.type, entry.layout.bigTiff);
}

// Whether the allowance stopped the reading of any of these sub-IFDs.
bool cutByAllowance(const std::vector<Ifd>& subIfds) {
    return std::any_of(subIfds.begin(), subIfds.end(), [](const Ifd& sub) {
        return sub.allowedEntries < sub.declaredEntries || cutByAllowance(sub.subIfds);
    });
}

}  // namespace

std::vector<EntryValues> InventoryReader::valuesOf(ByteSource& source, const std::vector<RawEntry>& entries) {
    std::vector<EntryValues> values;
    values.reserve(entries.size());
    for (const RawEntry& entry : entries) {
        if (isPointer(entry) || (withValues_ && (allValues_ || shownInText(entry)))) {
            values.push_back(decodeValues(source, entry, valueBudget_));
            continue;
        }
        // Left out, its bytes still count, so that the values after it are
        // those all values would give.
        if (withValues_) spendValueBytes(source, entry, valueBudget_);
        values.emplace_back();
    }
    return values;
}

void InventoryReader::fillEntry(ByteSource& source, const RawEntry& raw, EntryValues&& values, Entry& entry) {
    entry.tag = raw.tag;
    entry.type = raw.type;
    entry.count = raw.count;
    entry.libraryCount = raw.count;  // the library's, where it reads the file, comes afterwards
    entry.values = std::move(values);
    if (!ownTexts_) return;  // the library's come afterwards
    const ValueSpan span = valueSpan(raw);
    entry.dataOffset = span.knownType && !span.inField ? span.offset : 0;
    entry.text = valueText(source, raw, valueBudget_);
}

bool InventoryReader::readIfd(ByteSource& source, std::int32_t number, std::uint64_t maxEntries, Ifd& into) {
    if (!walked_) walkChain(source);
    into.number = number;
    into.subIfds.clear();
    into.entries.clear();
    if (number < 1 || static_cast<std::size_t>(number) > chain_.size()) return true;
    into.offset = chain_[static_cast<std::size_t>(number - 1)];
    RawIfd ifd = readRawIfd(source, layout_, *into.offset, maxEntries);
    std::vector<RawEntry> entries = std::move(ifd.entries);
    // The entry the end of the file cuts is listed with its missing bytes 0,
    // as the library lists it.
    const bool cutEntryHere = ifd.cutEntry && ifd.entriesNotRead == 0;
    const bool capped = ifd.entriesNotRead > 0 || (cutEntryHere && entries.size() >= maxEntries);
    if (cutEntryHere && !capped) entries.push_back(*ifd.cutEntry);
    into.declaredEntries = ifd.entryCount;
    // The entries in the file alone count: fewer allowed than declared
    // mark where the cap stopped the reading.
    into.allowedEntries = capped ? entries.size() : ifd.entryCount;
    std::vector<EntryValues> values = valuesOf(source, entries);
    into.entries.resize(entries.size());
    for (std::size_t e = 0; e < entries.size(); ++e)
        fillEntry(source, entries[e], withValues_ ? EntryValues(values[e]) : EntryValues{}, into.entries[e]);
    // Its sub-IFDs' entries share what is left of the bound.
    std::uint64_t allowance = std::min<std::uint64_t>(maxEntries - into.entries.size(), kMostHeldEntriesPerIfd);
    addSubIfds(source, entries, values, fmt::format("IFD {}", number), 1, allowance, into.subIfds);
    return ifd.entriesNotRead == 0 && !cutByAllowance(into.subIfds);
}

void InventoryReader::walkChain(ByteSource& source) {
    walked_ = true;
    std::uint64_t offset = firstIfd_;
    for (std::int32_t number = 1; number <= ifdCount_; ++number) {
        chain_.push_back(offset);
        listed_.emplace(offset, fmt::format("IFD {}", number));
        if (number == ifdCount_) break;
        offset = readRawIfd(source, layout_, offset, 0).link;
    }
}

RawListedIfd InventoryReader::read(ByteSource& source, std::int32_t number, std::uint32_t entries,
                                   std::uint64_t& allowance) {
    if (!walked_) walkChain(source);
    RawListedIfd listed;
    lastListed_.clear();
    subIfdsBeforeLast_ = subIfds_;
    valueBudgetBeforeLast_ = valueBudget_;
    if (number < 1 || static_cast<std::size_t>(number) > chain_.size()) return listed;
    RawIfd ifd = readRawIfd(source, layout_, chain_[static_cast<std::size_t>(number - 1)], std::min<std::uint32_t>(entries, 0xFFFF));
    listed.values = valuesOf(source, ifd.entries);
    listed.counts.reserve(ifd.entries.size());
    for (const RawEntry& entry : ifd.entries) listed.counts.push_back(entry.count);
    if (std::any_of(ifd.entries.begin(), ifd.entries.end(), isPointer))  // few pages have any
        addSubIfds(source, ifd.entries, listed.values, fmt::format("IFD {}", number), 1, allowance, listed.subIfds);
    return listed;
}

void InventoryReader::forgetLastRead() {
    for (std::uint64_t offset : lastListed_) listed_.erase(offset);
    lastListed_.clear();
    subIfds_ = subIfdsBeforeLast_;
    valueBudget_ = valueBudgetBeforeLast_;
}

std::map<std::int32_t, std::vector<Ifd>> InventoryReader::subIfds(ByteSource& source, std::int32_t first,
                                                                  std::int32_t last, std::uint64_t perIfd,
                                                                  std::uint64_t allowance,
                                                                  const std::function<bool()>& keepGoing) {
    if (!walked_) walkChain(source);
    std::map<std::int32_t, std::vector<Ifd>> found;
    for (std::int32_t number = first; number <= last && static_cast<std::size_t>(number) <= chain_.size(); ++number) {
        if (!keepGoing()) break;
        // Past the allowance the listing stops before any sub-IFD of this IFD.
        const auto cap = static_cast<std::uint32_t>(std::min<std::uint64_t>(allowance, 0xFFFF));
        RawIfd ifd = readRawIfd(source, layout_, chain_[static_cast<std::size_t>(number - 1)], cap);
        if (ifd.entryCount > allowance) break;
        allowance -= ifd.entryCount;
        if (std::none_of(ifd.entries.begin(), ifd.entries.end(), isPointer)) continue;  // most pages
        std::vector<Ifd> subs;
        std::uint64_t ifdAllowance = std::min(perIfd, allowance);
        const std::uint64_t before = ifdAllowance;
        addSubIfds(source, ifd.entries, valuesOf(source, ifd.entries), fmt::format("IFD {}", number), 1,
                   ifdAllowance, subs);
        allowance -= before - ifdAllowance;
        if (!subs.empty()) found.emplace(number, std::move(subs));
    }
    return found;
}

void InventoryReader::addSubIfds(ByteSource& source, const std::vector<RawEntry>& entries,
                                 const std::vector<EntryValues>& values, const std::string& parentPath, int depth,
                                 std::uint64_t& allowance, std::vector<Ifd>& into) {
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const RawEntry& pointer = entries[e];
        if (!isPointer(pointer)) continue;
        const tiff::SubIfdPointer& kind = *tiff::subIfdPointer(pointer.tag);
        const std::vector<std::int64_t>& offsets = values[e].integers;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            auto offset = static_cast<std::uint64_t>(offsets[i]);
            if (offset == 0) continue;  // no IFD
            if (depth > kDeepestSubIfd || subIfds_ >= kMostSubIfds) continue;
            ++subIfds_;
            Ifd& sub = into.emplace_back();
            sub.name = tiff::subIfdName(kind, i, pointer.count);
            sub.pointerTag = pointer.tag;
            sub.offset = offset;
            auto seen = listed_.find(offset);
            if (seen != listed_.end()) {
                sub.listedAs = seen->second;
                continue;
            }
            const std::string path = parentPath + " / " + sub.name;
            listed_.emplace(offset, path);
            lastListed_.push_back(offset);
            // Entries the file leaves out count as well through the
            // exports: the library lists them, as entries of zeros.
            const auto cap = static_cast<std::uint32_t>(std::min<std::uint64_t>(allowance, 0xFFFF));
            RawIfd raw = readRawIfd(source, layout_, offset, cap);
            sub.declaredEntries = raw.entryCount;
            if (ownTexts_) {
                // The tool's own listing shows the entries in the file alone.
                sub.allowedEntries = raw.entriesNotRead > 0 ? raw.entries.size() : raw.entryCount;
                allowance -= raw.entries.size();
            } else {
                sub.allowedEntries = std::min<std::uint64_t>(raw.entryCount, cap);
                allowance -= sub.allowedEntries;
            }
            std::vector<EntryValues> subValues = valuesOf(source, raw.entries);
            // The library's reading gives the entries' texts, except for a
            // file it does not read: then they are the tool's own.
            if (withValues_ || ownTexts_) {
                for (std::size_t k = 0; k < raw.entries.size(); ++k)
                    fillEntry(source, raw.entries[k], EntryValues(subValues[k]), sub.entries.emplace_back());
            }
            addSubIfds(source, raw.entries, subValues, path, depth + 1, allowance, sub.subIfds);
        }
    }
}

}  // namespace tool
