// The raw side of an inventory listing: each entry's values from its own
// bytes, and the sub-IFDs its pointers lead to (EXIF, GPS,
// Interoperability, SubIFDs), read through the raw entry reader. A pointer
// to an IFD already listed, in the chain or among the sub-IFDs, is named
// with where it was listed and not followed again, so a loop of pointers
// ends; so does a tree deeper than kDeepestSubIfd or larger than
// kMostSubIfds. The entries of sub-IFDs are read only within the
// allowance the caller gives, out of the file's budget, so that no entry
// past what the listing may show is read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "tiff/byte_source.h"
#include "listing/listing_model.h"

namespace tool {

constexpr std::size_t kMostSubIfds = 4096;  // per file
constexpr int kDeepestSubIfd = 4;           // IFD 1 / EXIF / Interoperability is 2

// What the raw reader gives for one IFD of the chain.
struct RawListedIfd {
    std::vector<EntryValues> values;  // per entry in file order; entries past the end have none
    std::vector<std::uint64_t> counts;  // the file's count of each of them
    // Its sub-IFDs, with entries holding tag, type, count and values; the
    // library's texts are filled in afterwards.
    std::vector<Ifd> subIfds;
};

class InventoryReader {
public:
    // The chain as the library counts it: `ifdCount` distinct IFDs from
    // `firstIfd`, read for `inventory`. Without values only the pointers'
    // values are read (to find the sub-IFDs), and sub-IFDs keep no
    // entries: the library's reading gives them.
    //
    // With `ownTexts` (a file the exports do not read) each entry's text
    // and data offset are the tool's own (tiff/value_text.h), sub-IFDs keep
    // their entries, and the chain's IFDs are read whole by readIfd.
    InventoryReader(const Layout& layout, std::uint64_t firstIfd, std::int32_t ifdCount, Inventory inventory,
                    bool ownTexts = false)
        : layout_(layout),
          firstIfd_(firstIfd),
          ifdCount_(ifdCount),
          withValues_(readsValues(inventory)),
          allValues_(inventory == Inventory::kSubIfdsAndValues),
          ownTexts_(ownTexts) {}

    // IFD `number` of the chain (from 1): the values of its first
    // `entries` entries, and its sub-IFDs, taking at most `allowance`
    // entries, which it is lowered by. The first call walks the chain's
    // links, so that a pointer into any of it is known.
    RawListedIfd read(ByteSource& source, std::int32_t number, std::uint32_t entries, std::uint64_t& allowance);
    // Forgets the sub-IFDs the last read() found, for IFD `number` to be
    // read again in a later turn as if for the first time.
    void forgetLastRead();
    // Only the sub-IFDs of IFDs `first` to `last`, by IFD number, for the
    // IFDs that have any, without their entries: the sub-IFDs of one IFD
    // take at most `perIfd` entries, and the chain's entries and all of
    // theirs, counted in the listing's order, at most `allowance`. Stops
    // early when `keepGoing` says so.
    std::map<std::int32_t, std::vector<Ifd>> subIfds(ByteSource& source, std::int32_t first, std::int32_t last,
                                                     std::uint64_t perIfd, std::uint64_t allowance,
                                                     const std::function<bool()>& keepGoing);
    // IFD `number` of the chain whole into `into` (its entries, their
    // texts, its sub-IFDs), at most `maxEntries` entries of it and its
    // sub-IFDs together; false when they hold more than that. Its
    // allowedEntries falls short of its declaredEntries when the cap left
    // entries of the file out.
    bool readIfd(ByteSource& source, std::int32_t number, std::uint64_t maxEntries, Ifd& into);

private:
    void walkChain(ByteSource& source);
    std::vector<EntryValues> valuesOf(ByteSource& source, const std::vector<RawEntry>& entries);
    // The entry as the listing shows it, its values taken from `values`.
    void fillEntry(ByteSource& source, const RawEntry& raw, EntryValues&& values, Entry& entry);
    void addSubIfds(ByteSource& source, const std::vector<RawEntry>& entries, const std::vector<EntryValues>& values,
                    const std::string& parentPath, int depth, std::uint64_t& allowance, std::vector<Ifd>& into);

    Layout layout_;
    std::uint64_t firstIfd_;
    std::int32_t ifdCount_;
    bool withValues_;
    bool allValues_;  // else only the values a text listing shows
    bool ownTexts_;
    bool walked_ = false;
    std::vector<std::uint64_t> chain_;
    std::unordered_map<std::uint64_t, std::string> listed_;  // offset -> where it is listed
    std::size_t subIfds_ = 0;
    std::size_t valueBudget_ = kValueBytesPerFile;  // value bytes still to be read for the file
    // What the last read() changed, for forgetLastRead().
    std::vector<std::uint64_t> lastListed_;
    std::size_t subIfdsBeforeLast_ = 0;
    std::size_t valueBudgetBeforeLast_ = 0;
};

}  // namespace tool
