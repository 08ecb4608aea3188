// Listing a file by the tool's own reader: the files whose header the
// library's exports refuse but which are TIFF all the same, big-endian
// ("MM") or BigTIFF. The listing has the shapes of one through the exports
// (header, the chain's IFDs with their entries, sub-IFDs, values), with
// 64-bit counts and offsets, every entry's true count and data offset, and
// texts the tool renders (tiff/value_text.h).
#pragma once

#include <cstdint>

#include "tiff/byte_source.h"
#include "tiff/file_layout.h"
#include "listing/listing_model.h"

namespace tool {

// Far more IFDs than any real chain: one link read each.
constexpr std::int32_t kMostChainIfds = 1 << 20;
// The entries of one IFD a reading of the tool takes at most: all a
// classic IFD can hold, so that a BigTIFF one, which may claim 2^64, costs
// no more memory than the largest classic one. A listing is bounded by its
// budget instead (listing/listing_budget.h).
constexpr std::uint64_t kMostEntriesPerIfd = 0xFFFF;

// The IFDs of the chain as the exports count them: distinct IFDs from the
// first, up to a zero link or a link back to one counted; 0 for a first
// offset of 0. At most kMostChainIfds.
std::int32_t countChain(ByteSource& source, const Layout& layout, std::uint64_t firstIfd);

// The header as a listing shows it, with the first IFD's entry count.
Header listedHeader(ByteSource& source, const FileHeader& header);

// Lists the file of `header` (read from `source`) into `visitor`, within
// `limits`, as visitListing does through the exports: one budget for the
// file, cut in the same words.
ListingEnd visitRawListing(ByteSource& source, const FileHeader& header, ListingVisitor& visitor,
                           const ListingLimits& limits, Inventory inventory);

}  // namespace tool
