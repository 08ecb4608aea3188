// The page `taglens map` writes: one self-contained HTML document with
// inline CSS and SVG (no font, script or image from anywhere else). The
// picture and every link work without scripts; a small inline script only
// adds buttons that widen the bar.
#pragma once

#include <string>

#include "map/file_map.h"

namespace tool {

// The whole page. The same map gives the same bytes on every platform.
std::string mapHtml(const FileMap& map);

}  // namespace tool
