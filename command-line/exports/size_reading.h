// Width, height and resolution of a file, in one call to the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tiff/resolution_reading.h"

namespace tool {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t xResolution = 0;  // numerators: 300/1 and 300/2 both give 300
    std::uint32_t yResolution = 0;
    // The same resolutions as stored, read raw beside the library's answer.
    StoredResolutions stored;
};

struct SizeResult {
    ImageSize size;
    std::vector<std::string> warnings;  // IFDs past or cut by the end of the file (listing/ifd_end_warnings.h)
    std::string error;
    bool ok() const { return error.empty(); }
};

// GetTIFFWidth_Height_And_Resolution over at most `ifdLimit` IFDs; later
// IFDs overwrite what earlier ones set. Then, with the library's file
// closed, the stored rationals and ResolutionUnit of the same IFDs. A
// big-endian or BigTIFF file, whose header the library refuses, is read
// by the tool itself by the same rule (tiff/resolution_reading.h).
SizeResult readSize(const std::string& path, std::uint32_t ifdLimit);

}  // namespace tool
