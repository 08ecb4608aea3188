// The raw side of an inventory listing: each entry's values from its own
// bytes, and the sub-IFDs its pointers lead to (EXIF, GPS,
// Interoperability, SubIFDs), read through the raw entry reader. A pointer
// to an IFD already listed, in the chain or among the sub-IFDs, is named
// with where it was listed and not followed again, so a loop of pointers
// ends; so does a tree deeper than kDeepestSubIfd or larger than
// kMostSubIfds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "tiff/byte_source.h"
#include "tiff/listing_model.h"

namespace tool {

constexpr std::size_t kMostSubIfds = 4096;  // per file
constexpr int kDeepestSubIfd = 4;           // IFD 1 / EXIF / Interoperability is 2

// What the raw reader gives for one IFD of the chain.
struct RawListedIfd {
    std::vector<EntryValues> values;  // per entry in file order; entries past the end have none
    // Its sub-IFDs, with entries holding tag, type, count and values; the
    // library's texts are filled in afterwards.
    std::vector<Ifd> subIfds;
};

class InventoryReader {
public:
    // The chain as the library counts it: `ifdCount` distinct IFDs from
    // `firstIfd`. Without `withValues` only the pointers' values are read
    // (to find the sub-IFDs); the other entries' values stay empty.
    //
    // With `ownTexts` (a file the exports do not read) each entry's text
    // and data offset are the tool's own (tiff/value_text.h), and the
    // chain's IFDs are read whole by readIfd.
    InventoryReader(const Layout& layout, std::uint64_t firstIfd, std::int32_t ifdCount, bool withValues,
                    bool ownTexts = false)
        : layout_(layout), firstIfd_(firstIfd), ifdCount_(ifdCount), withValues_(withValues), ownTexts_(ownTexts) {}

    // IFDs `first` to `last` of the chain (from 1). The first call walks
    // the chain's links, so that a pointer into any of it is known.
    std::vector<RawListedIfd> read(ByteSource& source, std::int32_t first, std::int32_t last);
    // Only the sub-IFDs of IFDs `first` to `last`, by IFD number, for the
    // IFDs that have any.
    std::map<std::int32_t, std::vector<Ifd>> subIfds(ByteSource& source, std::int32_t first, std::int32_t last);
    // IFD `number` of the chain whole into `into` (its entries, their
    // texts, its sub-IFDs), at most `maxEntries` of its entries; false
    // when it holds more than that.
    bool readIfd(ByteSource& source, std::int32_t number, std::uint64_t maxEntries, Ifd& into);

private:
    void walkChain(ByteSource& source);
    std::vector<EntryValues> valuesOf(ByteSource& source, const std::vector<RawEntry>& entries);
    // The entry as the listing shows it, its values taken from `values`.
    void fillEntry(ByteSource& source, const RawEntry& raw, EntryValues&& values, Entry& entry);
    void addSubIfds(ByteSource& source, const std::vector<RawEntry>& entries, const std::vector<EntryValues>& values,
                    const std::string& parentPath, int depth, std::vector<Ifd>& into);

    Layout layout_;
    std::uint64_t firstIfd_;
    std::int32_t ifdCount_;
    bool withValues_;
    bool ownTexts_;
    bool walked_ = false;
    std::vector<std::uint64_t> chain_;
    std::unordered_map<std::uint64_t, std::string> listed_;  // offset -> where it is listed
    std::size_t subIfds_ = 0;
    std::size_t valueBudget_ = kValueBytesPerFile;  // value bytes still to be read for the file
};

}  // namespace tool
