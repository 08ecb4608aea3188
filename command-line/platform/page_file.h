// Writing a file the tool makes from nothing (the page `taglens map`
// writes with -o), and telling whether that would overwrite the file it
// reads. One file per platform implements it: posix/page_file.cpp and
// win32/page_file.cpp.
#pragma once

#include <string>
#include <string_view>

namespace tool {

// Creates or replaces `path` (UTF-8 on Windows, bytes on POSIX) with
// exactly `bytes`. Empty when all of them were written; else
// "cannot write: <reason>".
std::string writeWholeFile(const std::string& path, std::string_view bytes);

// Whether `a` and `b` name one existing file, by any spelling or link.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace tool
