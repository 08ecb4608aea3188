// Words for why a file cannot be read, as the tool's error messages say them.
#pragma once

#include <cstdint>
#include <string>

#include "taglens.h"

namespace tool {

// A path checked before use: empty `problem` and its size, or what is wrong.
struct RegularFile {
    std::string problem;
    std::uint64_t size = 0;
};

// Whether `path` names a regular file, and its size: "cannot open: <reason>",
// "is a directory" or "is not a regular file" when it does not.
RegularFile checkRegularFile(const std::string& path);

// Why OpenTIFF could not open `path`, asked of the system afterwards.
std::string whyNotOpened(const std::string& path);

// Why GetHeader did not accept the header (`status` is not ResultOk).
std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo& header);

}  // namespace tool
