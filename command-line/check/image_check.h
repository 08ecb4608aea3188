// The rules for an IFD that describes an image: the fields readers need,
// their types, counts and values, and the strips or tiles they point to.
#pragma once

#include <cstdint>

#include "check/check_context.h"
#include "tiff/raw_entries.h"
#include "repair/repair_prediction.h"

namespace tool {

struct ImageIfd {
    const RawIfd& raw;
    std::uint32_t index;  // into CheckReport::ifds
    const std::string& name;
    // The single strip of this IFD is the one FixStripByteCounts would
    // repair (the first IFD of the main chain, when the repair applies).
    bool repairMendsItsStrip;
};

void checkImage(CheckContext& context, const ImageIfd& ifd);

// Whether the image rules judge this field's type and count themselves.
bool hasFieldRule(std::uint16_t tag);

}  // namespace tool
