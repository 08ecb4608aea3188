// Why a file is no TIFF at all, from its first bytes: empty, shorter than
// a header, or a header without a TIFF's byte order and version.
#pragma once

#include <string>

#include "tiff/byte_source.h"

namespace tool {

// "" when the file starts as a TIFF does ("II" or "MM", then 42 or 43,
// classic or BigTIFF, in that order); else why not: "the file is empty",
// "the file is 5 bytes, shorter than a TIFF header (8 bytes)", "the file
// starts with 3C 21 44 4F ("<!DO"), not II or MM and 42". A read that
// fails is "" too: the file may be a TIFF.
std::string whyNotTiff(ByteSource& source);

}  // namespace tool
