// Text for the Windows side of the tool (windows_text.cpp; Windows
// only): conversions between the tool's UTF-8 and the UTF-16 of the Windows
// API, and words for system errors.
#pragma once

#include <string>
#include <string_view>

namespace tool {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8(std::wstring_view text);

// UTF-8 to UTF-16; a byte that is not part of valid UTF-8 becomes U+FFFD.
std::wstring utf16(std::string_view text);

// Whether `text` is valid UTF-8.
bool isUtf8(std::string_view text);

// The words for a system error code (GetLastError). The common failures use
// the POSIX build's words, so that messages, and scripts that match them,
// read alike on both; a file another program holds open without sharing it
// gets its own words; any other error the system's text and its number.
std::string errorReason(unsigned long error);

}  // namespace tool
