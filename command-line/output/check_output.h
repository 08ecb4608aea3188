// What `taglens check` prints for a file: a verdict line and a line per
// finding as text, or one JSON object.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "check/check_file.h"

namespace tool {

// "well-formed", "warnings", "errors", "not a TIFF", "unsupported", "failed".
std::string_view verdictName(CheckVerdict verdict);

// "well-formed", "2 errors, 1 warning", or the reason of a file that is no
// TIFF or one the tool does not read ("not a TIFF file: the file is
// empty"), and after it the findings, one a line:
//   "  error  data-runs-past-end  IFD 1, StripOffsets, offset 186, 900 bytes: MESSAGE (fixable)".
// Nothing for a file that failed: its reason goes to stderr.
std::string checkText(const std::string& path, const FileCheck& check);

// {"file", "verdict", "reason", "errors", "warnings", "fixable",
//  "findings": [{"code", "severity", "ifd", "tag", "tagName", "offset",
//  "length", "message", "fixable"}], "notListed": {CODE: N}}
nlohmann::ordered_json checkJson(const std::string& path, const FileCheck& check);

}  // namespace tool
