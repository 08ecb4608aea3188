// Words for why a file cannot be read, as the tool's error messages say them.
#pragma once

#include <cstdint>
#include <string>

#include "taglens.h"

namespace tool {

// Why OpenTIFF could not open `path`, asked of the system afterwards.
std::string whyNotOpened(const std::string& path);

// Why GetHeader did not accept the header (`status` is not ResultOk).
std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo& header);

}  // namespace tool
