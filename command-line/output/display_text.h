// The library's value text made ready to show: split at its "\r" line
// breaks, and its bytes turned into UTF-8 characters. The append forms
// write into the caller's buffer, so that an output of many entries is
// one growing string and not a string per piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

// The lines of a value text, one at a time: takes the first line off
// `rest` and returns it. Call while `rest` is not empty. "\r" separates
// lines; a break at the very end (the library adds one after a full line)
// opens no empty last line, so the empty text has no lines at all.
std::string_view nextTextLine(std::string_view& rest);

// Each byte as one character, appended to `out`: ASCII as it is, bytes
// 0x80-0xFF as U+0080-U+00FF (Latin-1), in UTF-8. Any byte string gives
// valid UTF-8.
void appendLatin1ToUtf8(std::string& out, std::string_view bytes);

// As appendLatin1ToUtf8, but safe to print on a terminal: control
// characters, C1 ones included, become \xNN.
void appendPrintable(std::string& out, std::string_view bytes);

// A number in decimal, appended to `out`.
void appendDecimal(std::string& out, std::uint64_t number);
void appendSignedDecimal(std::string& out, std::int64_t number);
// How many characters appendDecimal writes for `number`.
std::size_t decimalWidth(std::uint64_t number);

}  // namespace tool
