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
// "(type 99: size unknown)". The text holds an ASCII value's bytes as they
// are, cut at a character when they are UTF-8; the caller escapes them
// for its output.
struct ValueSummary {
    std::string text;
    // The text rule's reading, as the listing's JSON gives it: an ASCII
    // value whose strings are all valid UTF-8 (judged on its first
    // kJudgedTextBytes) reads as UTF-8, any other as Latin-1.
    bool utf8 = false;
};
constexpr std::size_t kJudgedTextBytes = 64 * 1024;
ValueSummary valueSummary(ByteSource& source, const RawEntry& entry);

}  // namespace tool
