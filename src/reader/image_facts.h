// Capturing width, height, resolutions and the strip values as entries pass.
#pragma once

#include <cstdint>

#include "frame/library_state.h"

namespace taglens {

// Applies one decoded entry to ImageFacts; `numerator` is the first
// numerator of a RATIONAL entry. Entries of other tags change nothing, and
// a later entry with the same tag overwrites an earlier one.
void captureFact(const CurrentEntry& entry, std::uint32_t numerator);

}  // namespace taglens
