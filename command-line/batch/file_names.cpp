// UTF-8 decoding for names and texts, and names escaped for a terminal.
#include "batch/file_names.h"

#include <cstdint>
#include <string>

namespace tool {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Padding = '=';

}  // namespace

void appendHexEscape(std::string& out, unsigned char byte) {
    // The array has no terminating zero, so the append has to pass its size. Byte 0x1B gives the
    // four characters \x1b.
    const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    out.append(escape, sizeof escape);
}

// Reads bytes[0] unchecked, so callers test for empty first. The lead byte sets how many
// continuation bytes must follow and gives the top bits of the code point; each continuation byte
// then adds six.
std::size_t utf8CharacterLength(std::string_view bytes, char transparent, std::size_t* skipped) {
    if (skipped) *skipped = 0;
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return 1;
    std::size_t need;
    std::uint32_t point;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only points past
    // U+10FFFF. These, like a stray continuation byte, end in the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        point = lead & 0x07;
    } else {
        return 0;
    }
    std::size_t at = 1;
    // `at` moves on every turn but `got` only on a continuation byte, so passed-over bytes
    // lengthen the result without completing the character.
    for (std::size_t got = 0; got < need; ++at) {
        if (at >= bytes.size()) return 0;
        if (transparent != 0 && bytes[at] == transparent) {
            if (skipped) ++*skipped;
            continue;
        }
        auto byte = static_cast<unsigned char>(bytes[at]);
        if (!isUtf8Continuation(byte)) return 0;
        point = point << 6 | (byte & 0x3F);
        ++got;
    }
    // Indexed by the number of continuation bytes: E0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong.
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[need] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
    return at;
}

bool isValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t length = utf8CharacterLength(bytes);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

bool isControlCharacter(std::string_view character) {
    auto first = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return first < 0x20 || first == 0x7F;
    auto second = static_cast<unsigned char>(character[1]);
    // U+0080 to U+009F are encoded as C2 80 to C2 9F; from C2 A0 on the characters are printable
    // or spacing.
    if (character.size() == 2) return first == 0xC2 && second < 0xA0;
    if (character.size() != 3 || first != 0xE2) return false;
    auto third = static_cast<unsigned char>(character[2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

void appendName(std::string& out, std::string_view name, bool escape) {
    if (!escape) {
        out.append(name);
        return;
    }
    while (!name.empty()) {
        std::size_t length = utf8CharacterLength(name);
        // The zero test must come first: isControlCharacter reads its first byte, and an empty
        // piece has none.
        if (length == 0 || isControlCharacter(name.substr(0, length))) {
            // One byte at a time: the rest of a C1 character is escaped next.
            auto byte = static_cast<unsigned char>(name[0]);
            appendHexEscape(out, byte);
            length = 1;
        } else {
            out.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
}

std::string displayName(std::string_view name, bool escape) {
    std::string out;
    appendName(out, name, escape);
    return out;
}

std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and spoil
        // the rest of the group.
        std::uint32_t group = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
        if (i + 1 < bytes.size()) group |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Alphabet[group >> 18 & 0x3F];
        out += kBase64Alphabet[group >> 12 & 0x3F];
        // The single byte 0x4D fills only two digits, T and Q, and comes out as "TQ==".
        out += i + 1 < bytes.size() ? kBase64Alphabet[group >> 6 & 0x3F] : kBase64Padding;
        out += i + 2 < bytes.size() ? kBase64Alphabet[group & 0x3F] : kBase64Padding;
    }
    return out;
}

std::string fromBase64(std::string_view text, bool& ok) {
    std::string out;
    std::uint32_t group = 0;
    int bits = 0;
    std::size_t padding = 0;
    // Stays false through every early return. Empty text decodes to an empty string with `ok`
    // true, so callers must look at `ok`, not at the result.
    ok = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == kBase64Padding) {
            ++padding;
            continue;
        }
        const char* found = std::char_traits<char>::find(kBase64Alphabet, 64, c);
        if (!found || padding > 0) return "";
        // `group` is never cleared: older bits shift off the top, and the mask below takes just
        // the eight wanted.
        group = group << 6 | static_cast<std::uint32_t>(found - kBase64Alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(group >> bits & 0xFF);
        }
    }
    // Left-over bits are the padding's zeros; six of them cannot be.
    if (bits >= 6 || padding > 2) return "";
    ok = true;
    return out;
}

}  // namespace tool
