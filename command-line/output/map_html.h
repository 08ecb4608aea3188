// The page `taglens map` writes: one self-contained HTML document with
// inline CSS and SVG (no font, script or image from anywhere else). The
// picture and every link work without scripts; a small inline script only
// adds buttons that widen the bar.
#pragma once

#include <cstddef>
#include <string>

#include "map/file_map.h"

namespace tool {

// The most bytes of a page: the tables of entries stop where the next row
// would pass it, with a count of the entries left out.
constexpr std::size_t kMostPageBytes = 5'000'000;

// The whole page. The same map gives the same bytes on every platform.
std::string mapHtml(const FileMap& map);

}  // namespace tool
