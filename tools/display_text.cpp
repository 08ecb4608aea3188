// Splitting and converting value texts for the text and JSON outputs.
#include "display_text.h"

#include <fmt/core.h>

namespace tool {
namespace {

constexpr char kLineBreak = '\r';

// Bytes from 0x80 up take two UTF-8 bytes, the top two bits in the first and the low six in the
// second: 0xE9 becomes C3 A9.
void appendLatin1(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
    } else {
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
}

bool isControl(unsigned char byte) { return byte < 0x20 || (byte >= 0x7F && byte < 0xA0); }

}  // namespace

// The lines are views into the caller's text, which must outlive them. "a\r\rb" gives "a", "" and
// "b", while "a\r" gives just "a".
std::vector<std::string_view> textLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find(kLineBreak);
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) appendLatin1(out, static_cast<unsigned char>(c));
    return out;
}

std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for controls below
        // 0x20 without this cast. A backslash in the input is not escaped, so the result cannot be
        // turned back unambiguously.
        auto byte = static_cast<unsigned char>(c);
        if (isControl(byte))
            out += fmt::format("\\x{:02x}", byte);
        else
            appendLatin1(out, byte);
    }
    return out;
}

}  // namespace tool
