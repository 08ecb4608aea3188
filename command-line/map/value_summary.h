// A short text of an entry's values, read raw, for every field type: what
// a map's table of entries shows beside the tag. Not the library's value
// text (GetTag renders types 1-5 only and walks the chain for each entry);
// a few values and a count, so that a table stays small whatever the file.
#pragma once

#include <string>

#include "tiff/byte_source.h"
#include "tiff/raw_entries.h"

namespace tool {

// "800", "8, 8, 8", "1, 2, 3, ... (1,024 values)", "\"Scanner 2\"",
// "72/1", "1.5", "16 bytes: 00 01 02 ...", "(past the end of the file)",
// "(type 99: size unknown)". The bytes are ASCII or Latin-1 as they are;
// the caller escapes them for its output.
std::string valueSummary(ByteSource& source, const RawEntry& entry);

}  // namespace tool
