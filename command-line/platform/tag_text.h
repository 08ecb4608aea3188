// The text GetTag hands over in a TiffTagInfo, read and freed as the
// platform's text contract says: a malloc'd string on POSIX
// (posix/tag_text.cpp), a BSTR on Windows (win32/tag_text.cpp). The text
// is passed as the record's pointer, untyped, so that the platform needs
// nothing of the library's header.
#pragma once

#include <string>

namespace tool {

// Puts the bytes of `text` up to their NUL into `into` (empty when `text`
// is null), reusing the room `into` already has.
void copyTagText(const void* text, std::string& into);

// Frees `text`, which may be null.
void freeTagText(void* text);

}  // namespace tool
