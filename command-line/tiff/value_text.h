// An entry's value as text, rendered by the tool for the files the
// library's exports do not read (big-endian, BigTIFF), in the library's
// visible way: integers as a decimal list joined by ",", a "\r" after a
// line of 59 characters or more, stopping past 2,030 characters; the first
// rational as numerator/denominator; ASCII up to its first NUL in lines of
// 60 and then 59 characters, at most 2,047 in all.
//
// Where it differs from the library's text: each element is read on its
// own and as its type's sign says (a SHORT count 2 in the field is "0,2",
// not the whole field as one number; a LONG of all ones is 4294967295, not
// -1); every type with numbers is rendered (signed kinds, FLOAT, DOUBLE,
// IFD, LONG8, SLONG8, IFD8), UNDEFINED and unknown types give no text; a
// long ASCII value keeps every byte up to the 2,047 (the library loses one
// per line break).
#pragma once

#include <cstddef>
#include <string>

#include "tiff/byte_source.h"
#include "tiff/raw_entries.h"

namespace tool {

// The text of `entry`, reading at most `budget` bytes of values from the
// file and taking what it read from it (in-field values cost nothing).
std::string valueText(ByteSource& source, const RawEntry& entry, std::size_t& budget);

}  // namespace tool
