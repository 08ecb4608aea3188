// The library's value text made ready to show: split at its "\r" line
// breaks, and its bytes turned into UTF-8 characters. The append forms
// write into the caller's buffer, so that an output of many entries is
// one growing string and not a string per piece.
//
// The text rule: a value whose bytes are valid UTF-8 is shown as UTF-8;
// any other is shown byte for byte as Latin-1 (each byte one character
// U+0000-U+00FF), so that every byte string still gives valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_model.h"

namespace tool {

// The line break the library puts into long value texts.
constexpr char kTextLineBreak = '\r';

// How a value's bytes become characters.
enum class TextReading {
    kLatin1,  // each byte one character
    kUtf8,    // the bytes are UTF-8 (a stray byte still reads as Latin-1)
};

// Whether `bytes` are valid UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF). With `skipBreaks`, a "\r" that falls inside a
// character (where the library broke a long text) is passed over.
bool isValidText(std::string_view bytes, bool skipBreaks = false);

// The reading the text rule gives for a value of these bytes.
inline TextReading readingOf(std::string_view bytes, bool skipBreaks = false) {
    return isValidText(bytes, skipBreaks) ? TextReading::kUtf8 : TextReading::kLatin1;
}

// How an entry's text reads: an ASCII value by the text rule, judged on
// the whole text with the library's line breaks passed over; the text of
// any other type is decimals, which read the same either way.
TextReading entryReading(const Entry& entry);

// The lines of a value text, one at a time: takes the first line off
// `rest` and returns it. Call while `rest` is not empty. "\r" separates
// lines; a break at the very end (the library adds one after a full line)
// opens no empty last line, so the empty text has no lines at all (JSON
// keeps that last empty line: output/json_output.cpp). Read
// as UTF-8, a character the library's break cuts in two stays whole on
// the line where it starts: the line is then gathered in `room`.
std::string_view nextTextLine(std::string_view& rest, TextReading reading, std::string& room);
std::string_view nextTextLine(std::string_view& rest);  // Latin-1

// The bytes as characters in UTF-8, appended to `out`: as they are when
// read as UTF-8, else each byte 0x80-0xFF as U+0080-U+00FF. Any byte
// string gives valid UTF-8.
void appendAsUtf8(std::string& out, std::string_view bytes, TextReading reading);
inline void appendLatin1ToUtf8(std::string& out, std::string_view bytes) {
    appendAsUtf8(out, bytes, TextReading::kLatin1);
}

// As appendAsUtf8, but safe to print on a terminal: control characters,
// C1 ones included, become \xNN (the bytes of the character).
void appendPrintable(std::string& out, std::string_view bytes, TextReading reading = TextReading::kLatin1);

// What each of an entry's integer values means as the standards name it
// (tiff/tiff_names.h), by the numbering of the IFD it is in: one string
// per value, empty for a value they do not name. Empty when no value is
// named, or the entry's values were not read.
std::vector<std::string> valueMeanings(const Entry& entry, tiff::TagSpace space);

// The meanings as a listing shows them after the value: " (LZW)", one for
// values that all mean the same, or each in turn, "?" for one not named:
// " (unspecified; unassociated alpha)". Empty when none is named.
std::string meaningSuffix(const std::vector<std::string>& meanings);

// A BYTE or UNDEFINED value that is text (XMP's XML, or at least four
// bytes that are valid UTF-8 and nearly all printable, NULs at the end
// aside) as a text listing shows it: one line, each run of white space one
// space, and past kTextLineWidth characters cut, with the value's bytes:
// `<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?> <x:xmpmeta ... (1,811 bytes)`.
// Empty for any other value, which keeps the library's text.
constexpr std::size_t kTextLineWidth = 60;
std::string byteTextLine(const Entry& entry);

// A number in decimal, appended to `out`.
void appendDecimal(std::string& out, std::uint64_t number);
void appendSignedDecimal(std::string& out, std::int64_t number);
// How many characters appendDecimal writes for `number`.
std::size_t decimalWidth(std::uint64_t number);

}  // namespace tool
