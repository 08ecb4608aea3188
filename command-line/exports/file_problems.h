// Words for why a file cannot be read, as the tool's error messages say them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "taglens.h"

namespace tool {

// Why OpenTIFF could not open `path`, asked of the system afterwards.
std::string whyNotOpened(const std::string& path);

// The reasons of a header the library refuses: the start of every reason
// for a file that is no TIFF, and the two for TIFFs it does not read.
constexpr std::string_view kNotTiff = "not a TIFF file";
constexpr std::string_view kBigEndianUnsupported = "big-endian TIFF files are not supported";
constexpr std::string_view kBigTiffUnsupported = "BigTIFF files are not supported";

enum class HeaderProblem { kNone, kNotTiff, kUnsupported };
// Which of the reasons above `reason` is (kNone: another, or none), so
// that every command counts such a file the same.
HeaderProblem headerProblem(std::string_view reason);

// Why GetHeader did not accept the header of `path` (`status` is not
// ResultOk). For a file that is no TIFF it closes the library's file and
// reads the first bytes itself, to say what they are.
std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo& header, const std::string& path);
// Whether GetHeader refused a file that is no TIFF at all (rather than a
// big-endian or BigTIFF one).
bool isNotTiff(std::int32_t status, const TiffHeaderInfo& header);

}  // namespace tool
