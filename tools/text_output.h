// The human-readable output of `list` and `size`.
#pragma once

#include <string>

#include "listing.h"
#include "size_reading.h"

namespace tool {

// The header, then each IFD as a table of aligned columns (tag, name,
// type, count, data offset, value), value lines continued under the value.
std::string listingText(const std::string& path, const Listing& listing);

// One line: the file, its width, height and both resolutions.
std::string sizeText(const std::string& path, const ImageSize& size);

}  // namespace tool
