// The JSON output of the commands: with --json one document per run, an
// array with one object per file; with --json-lines the same objects, one
// a line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "file_result.h"
#include "listing.h"
#include "size_reading.h"

namespace tool {

// {"file", "header": {...}, "ifds": [{"number", "offset", "entries": [...]}]},
// each entry {"tag", "name", "type", "typeName", "count", "dataOffset", "text": [lines]}.
nlohmann::ordered_json listingJson(const std::string& path, const Listing& listing);

// {"file", "width", "height", "xResolution", "yResolution"}
nlohmann::ordered_json sizeJson(const std::string& path, const ImageSize& size);

// {"file", "error"}: a file that could not be read.
nlohmann::ordered_json errorJson(const std::string& path, const std::string& message);

// One file's object as its text in the batch: indented as an element of
// the --json array (without a line end), or on one line with its newline
// for --json-lines. It never throws: text from files is already UTF-8
// (latin1ToUtf8), and a file name that is not valid UTF-8 gets U+FFFD for
// its stray bytes.
std::string jsonRecord(const nlohmann::ordered_json& object, OutputStyle style);

}  // namespace tool
