// The caller's side of the text contract, for tests that run natively and
// against the Windows DLL: reading, and freeing, the string GetTag filled.
#pragma once

#include <string>

#include "taglens.h"

namespace tifftest {

// The text the library handed over, up to its NUL.
std::string textOf(const TiffTagInfo& info);
// Frees the caller's string and sets it to NULL.
void freeText(TiffTagInfo& info);

// A TiffTagInfo that frees its text when it goes out of scope.
struct TagInfo : TiffTagInfo {
    TagInfo() : TiffTagInfo{} {}
    ~TagInfo() { freeText(*this); }
    TagInfo(const TagInfo&) = delete;
    TagInfo& operator=(const TagInfo&) = delete;
    std::string text() const { return textOf(*this); }
};

}  // namespace tifftest
