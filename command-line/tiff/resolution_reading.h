// The resolutions as the file stores them (in either byte order and width): the rational behind the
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

// For a file the tool reads itself (big-endian, BigTIFF), what the size
// query would give, by the same rule from the same IFDs: ImageWidth and
// ImageLength as a single SHORT or LONG (or LONG8 in a BigTIFF file),
// each element read on its own (the library takes a SHORT's whole field),
// and the resolutions' numerators.
struct StoredSize {
    std::uint32_t width = 0;  // a LONG8 past 32 bits reads as the largest LONG
    std::uint32_t height = 0;
    StoredResolutions resolutions;
};
StoredSize readStoredSize(ByteSource& source, std::uint32_t ifdLimit);

}  // namespace tool
