// File names as the tool shows them, and the UTF-8 they are judged by. A
// name is the bytes the system holds; shown on a terminal its control
// characters are escaped (as `ls` quotes them), so that a name cannot move
// the cursor or change colours, and written to a pipe or file it is the
// bytes as they are, so that a script gets the name itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

// The length of the UTF-8 character at the start of `bytes` (not empty),
// or 0 when no valid one starts there (no overlong forms, surrogates or
// points past U+10FFFF). A byte equal to `transparent` (when not 0) may
// stand between the character's bytes: it is passed over, counted in the
// length and in `skipped`.
std::size_t utf8CharacterLength(std::string_view bytes, char transparent = 0, std::size_t* skipped = nullptr);

// Whether `byte` continues a UTF-8 character (10xxxxxx).
inline bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Appends `byte` as \xNN (two lower-case hex digits).
void appendHexEscape(std::string& out, unsigned char byte);

// Whether every character of `bytes` is valid UTF-8.
bool isValidUtf8(std::string_view bytes);

// A character that acts on whatever shows it, one UTF-8 character: a
// control character (C0, DEL, C1: U+0080-U+009F), or a bidirectional
// embedding, override or isolate (U+202A-U+202E, U+2066-U+2069), which
// turns the text after it around.
bool isControlCharacter(std::string_view character);

// `name` to show: with `escape`, each control character and each byte
// that is not part of valid UTF-8 as \xNN; otherwise as it is.
void appendName(std::string& out, std::string_view name, bool escape);
std::string displayName(std::string_view name, bool escape);

// A name's bytes in standard base64 (RFC 4648, padded), for JSON, which
// cannot hold bytes that are not UTF-8; and back. Decoding gives nothing
// in `ok` = false for text that is not base64 (whitespace aside).
std::string base64(std::string_view bytes);
std::string fromBase64(std::string_view text, bool& ok);

}  // namespace tool
