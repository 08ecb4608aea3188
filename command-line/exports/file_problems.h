// Words for why a file cannot be read, as the tool's error messages say them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "taglens.h"

namespace tool {

// Why OpenTIFF could not open `path`, asked of the system afterwards.
std::string whyNotOpened(const std::string& path);

// The start of every reason for a file that is no TIFF.
constexpr std::string_view kNotTiff = "not a TIFF file";
// "not a TIFF file" with what the first bytes are (tiff/not_a_tiff.h), when that is known.
std::string notTiffBecause(const std::string& whyNotTiff);

enum class HeaderProblem { kNone, kNotTiff, kUnsupported };
// Which kind of refused header `reason` gives: no TIFF, a TIFF of a form
// the tool does not read (a BigTIFF header's offset size or reserved word,
// tiff/file_layout.h), or another (kNone), so that every command counts
// such a file the same.
HeaderProblem headerProblem(std::string_view reason);

// Why GetHeader did not accept the header (`status` is not ResultOk), in
// the library's terms: the tool's own reading (readItself in
// exports/export_view.h) makes it precise.
std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo& header);

}  // namespace tool
