// Words for why a file cannot be read, as the tool's error messages say them.
#pragma once

#include <cstdint>
#include <string>

#include "taglens.h"

namespace tool {

// Why OpenTIFF could not open `path`, asked of the system afterwards.
std::string whyNotOpened(const std::string& path);

constexpr const char* kNotTiff = "not a TIFF file";

// Why GetHeader did not accept the header of `path` (`status` is not ResultOk).
std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo& header, const std::string& path);
// Whether GetHeader refused a file that is no TIFF at all (rather than a
// big-endian or BigTIFF one).
bool isNotTiff(std::int32_t status, const TiffHeaderInfo& header);

}  // namespace tool
