// Overlaps among the regions a check placed (header, IFDs, values, image
// data), found by sorting them by offset: n log n, never every pair.
#pragma once

#include "check/check_context.h"

namespace tool {

void checkOverlaps(CheckContext& context);

}  // namespace tool
