// The text GetTag hands over in a TiffTagInfo, read and freed as the
// platform's text contract says: a malloc'd string on POSIX
// (tag_text_posix.cpp), a BSTR on Windows (tag_text_win32.cpp).
#pragma once

#include <string>

#include "taglens.h"

namespace tool {

// The text's bytes up to their NUL; empty when there is none.
std::string tagText(const TiffTagInfo& info);

// Frees the text and leaves NULL in its place.
void freeTagText(TiffTagInfo& info);

}  // namespace tool
