// The library's value text made ready to show: split at its "\r" line
// breaks, and its bytes turned into UTF-8 characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tool {

// The lines of a value text. "\r" separates lines; a break at the very end
// (the library adds one after a full line) opens no empty last line, so
// the empty text has no lines at all.
std::vector<std::string_view> textLines(std::string_view text);

// Each byte as one character: ASCII as it is, bytes 0x80-0xFF as U+0080-U+00FF
// (Latin-1), in UTF-8. Any byte string gives valid UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// As latin1ToUtf8, but safe to print on a terminal: control characters,
// C1 ones included, become \xNN.
std::string printable(std::string_view bytes);

}  // namespace tool
