// The chain, the header and the listing read by the tool itself.
#include "listing/raw_listing.h"

#include <algorithm>
#include <unordered_set>

#include "listing/inventory_reader.h"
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

ListingEnd visitRawListing(ByteSource& source, const FileHeader& header, ListingVisitor& visitor,
                           const ListingLimits& limits, Inventory inventory) {
    ListingEnd end;
    visitor.header(listedHeader(source, header));
    const std::int32_t count = countChain(source, header.layout, header.firstIfdOffset);
    const std::int32_t last = std::min(count, limits.ifds);
    InventoryReader reader(header.layout, header.firstIfdOffset, count, inventory, true);
    Ifd ifd;
    for (std::int32_t number = 1; number <= last; ++number) {
        const std::uint64_t room = limits.entries == 0 ? kMostEntriesPerIfd
                                                       : std::min(kMostEntriesPerIfd, limits.entries - end.entries);
        const bool whole = reader.readIfd(source, number, room, ifd);
        if (inventory == Inventory::kNone) ifd.subIfds.clear();
        end.entries += entriesWithSubIfds(ifd);
        end.truncated = !whole || (limits.entries != 0 && end.entries == limits.entries && number < last);
        // The IFD the bound falls in is the last, handed over only with an entry.
        if (end.truncated && ifd.entries.empty()) break;
        visitor.ifd(ifd);
        if (end.truncated) break;
    }
    return end;
}

}  // namespace tool
