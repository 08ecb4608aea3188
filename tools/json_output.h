// The --json output of `list` and `size`: one JSON document per run, an
// array with one object per file named on the command line.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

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

// The document as text, indented, ending in a newline. It never throws:
// text from files is already UTF-8 (latin1ToUtf8), and a file name that is
// not valid UTF-8 gets U+FFFD for its stray bytes.
std::string jsonText(const nlohmann::ordered_json& document);

}  // namespace tool
