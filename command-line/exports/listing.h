// Reading a file's listing through the library's exports: the header, the
// chain and every entry by GetTag, with the raw reader for the sub-IFDs and
// the values an inventory shows.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "listing/listing_model.h"

namespace tool {

// Lists `path` through the exports, within `limits`: OpenTIFF, GetHeader,
// GetIFDCount, GetTag for every entry, CloseTIFF. GetTag is given a header
// record naming the IFD it stands at, so a file of N IFDs costs on the
// order of N link reads, not N^2. At a bound of the file's budget (the
// entries of the chain and of every sub-IFD, the output the visitor has
// written and what the rest can make, what one IFD holds, an interrupt)
// the IFD it falls in is handed over with the entries up to it, and no
// entry after it is read. The visitor may have been given part of the file
// before a failure.
//
// With an inventory, the file is also read raw (tiff/raw_entries.h) for
// the sub-IFDs, which are listed through GetTag too, with a header record
// naming each, and, when asked, for each entry's values. The library and
// the raw reader take turns of IFDs, each turn ending at what its IFDs
// hold, never with the file open twice (Windows' share modes would refuse
// it).
//
// A big-endian or BigTIFF file, whose header the library refuses, is
// listed by the tool's own reader instead (listing/raw_listing.h), in the
// same shapes: this is the one place that decides.
ListingEnd visitListing(const std::string& path, ListingVisitor& visitor, const ListingLimits& limits = {},
                        Inventory inventory = Inventory::kNone);

// The first `ifdLimit` IFDs, held whole, without an entry bound.
ListingResult readListing(const std::string& path,
                          std::int32_t ifdLimit = std::numeric_limits<std::int32_t>::max());


}  // namespace tool
