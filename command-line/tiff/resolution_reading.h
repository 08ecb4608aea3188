// The resolutions as the file stores them: the rational behind the
// library's numerator, and ResolutionUnit, which the size query does not
// read. Read raw (tiff/raw_entries.h) from the same IFDs by the same
// rule: the chain's distinct IFDs up to the limit, a later entry or IFD
// overwriting what an earlier one set, RATIONAL giving numerator and
// denominator, a single SHORT or LONG its value (a SHORT's low 16 bits).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tiff/byte_source.h"

namespace tool {

struct StoredResolution {
    bool found = false;                                    // an entry set it
    std::uint32_t value = 0;                               // what the library reports
    std::optional<std::array<std::uint32_t, 2>> rational;  // when stored as RATIONAL
};

struct StoredResolutions {
    StoredResolution x;
    StoredResolution y;
    std::optional<std::uint32_t> unit;  // ResolutionUnit: 1 none, 2 inch, 3 centimetre
};

StoredResolutions readStoredResolutions(ByteSource& source, std::uint32_t ifdLimit);

}  // namespace tool
