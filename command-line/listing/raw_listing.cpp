// The chain, the header and the listing read by the tool itself.
#include "listing/raw_listing.h"

#include <algorithm>
#include <unordered_set>

#include "listing/inventory_reader.h"
#include "listing/listing_budget.h"
#include "tiff/raw_entries.h"

namespace tool {

std::int32_t countChain(ByteSource& source, const Layout& layout, std::uint64_t firstIfd) {
    std::unordered_set<std::uint64_t> counted;
    for (std::uint64_t offset = firstIfd; offset != 0 && counted.size() < kMostChainIfds;) {
        if (!counted.insert(offset).second) break;
        offset = readRawIfd(source, layout, offset, 0).link;
    }
    return static_cast<std::int32_t>(counted.size());
}

Header listedHeader(ByteSource& source, const FileHeader& header) {
    Header listed;
    listed.byteOrder = header.byteOrder;
    listed.version = header.version;
    listed.firstIfdOffset = header.firstIfdOffset;
    listed.layout = header.layout;
    listed.readRaw = true;
    if (header.firstIfdOffset != 0)
        listed.firstIfdEntryCount = readRawIfd(source, header.layout, header.firstIfdOffset, 0).entryCount;
    return listed;
}

namespace {

// Takes the entries of `subIfds` and of theirs into the budget, in the
// order the listing hands them over. A sub-IFD the budget cuts, or whose
// entries the reader took only in part, keeps the entries before the cut,
// and the sub-IFDs after it are dropped.
void takeSubIfds(std::vector<Ifd>& subIfds, ListingBudget& budget) {
    for (std::size_t i = 0; i < subIfds.size(); ++i) {
        Ifd& sub = subIfds[i];
        std::size_t kept = 0;
        while (kept < sub.entries.size() && budget.take(sub.entries[kept])) ++kept;
        sub.entries.resize(kept);
        if (!budget.truncated() && sub.allowedEntries < sub.declaredEntries) budget.cutWhereTheRawReaderStopped();
        if (!budget.truncated()) takeSubIfds(sub.subIfds, budget);
        else sub.subIfds.clear();
        if (budget.truncated()) {
            subIfds.resize(i + 1);
            return;
        }
    }
}

}  // namespace

ListingEnd visitRawListing(ByteSource& source, const FileHeader& header, ListingVisitor& visitor,
                           const ListingLimits& limits, Inventory inventory) {
    ListingEnd end;
    visitor.header(listedHeader(source, header));
    const std::int32_t count = countChain(source, header.layout, header.firstIfdOffset);
    const std::int32_t last = std::min(count, limits.ifds);
    InventoryReader reader(header.layout, header.firstIfdOffset, count, inventory, true);
    ListingBudget budget(limits, visitor, end);
    // One Ifd for the whole file, whose entries' strings are filled again for each IFD.
    Ifd ifd;
    for (std::int32_t number = 1; number <= last && !budget.interrupted(); ++number) {
        budget.startIfd();
        if (!budget.roomForAnEntry()) break;
        // The reader takes no more entries than the entry bound leaves
        // and one IFD may hold; the budget then settles each in order.
        reader.readIfd(source, number, std::min(budget.entriesLeft(), kMostHeldEntriesPerIfd), ifd);
        if (inventory == Inventory::kNone) ifd.subIfds.clear();
        std::size_t kept = 0;
        while (kept < ifd.entries.size() && budget.take(ifd.entries[kept])) ++kept;
        ifd.entries.resize(kept);
        if (!budget.truncated() && ifd.allowedEntries < ifd.declaredEntries) budget.cutWhereTheRawReaderStopped();
        if (budget.truncated()) ifd.subIfds.clear();
        else takeSubIfds(ifd.subIfds, budget);
        // The IFD the bound falls in is the last, handed over only with an entry.
        if (end.truncated && ifd.entries.empty() && ifd.subIfds.empty()) break;
        visitor.ifd(ifd);
        budget.written();
        if (end.truncated) break;
    }
    return end;
}

}  // namespace tool
