// The text GetTag hands over in a TiffTagInfo, read and freed as the
// platform's text contract says: a malloc'd string on POSIX
// (tag_text_posix.cpp), a BSTR on Windows (tag_text_win32.cpp).
#pragma once

#include <string>

#include "taglens.h"

namespace tool {

// Puts the text's bytes up to their NUL into `text` (empty when there is
// none), reusing the room `text` already has.
void copyTagText(const TiffTagInfo& info, std::string& text);

// Frees the text and leaves NULL in its place.
void freeTagText(TiffTagInfo& info);

}  // namespace tool
