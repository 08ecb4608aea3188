// Splitting and converting value texts for the text and JSON outputs.
#include "output/display_text.h"

#include <charconv>

namespace tool {
namespace {

constexpr char kLineBreak = '\r';

void appendLatin1(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
    } else {
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
}

bool isControl(unsigned char byte) { return byte < 0x20 || (byte >= 0x7F && byte < 0xA0); }

constexpr char kHexDigits[] = "0123456789abcdef";

template <typename Number>
void appendNumber(std::string& out, Number number) {
    char digits[24];
    auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, written.ptr);
}

}  // namespace

std::string_view nextTextLine(std::string_view& rest) {
    std::size_t end = rest.find(kLineBreak);
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

void appendLatin1ToUtf8(std::string& out, std::string_view bytes) {
    for (char c : bytes) appendLatin1(out, static_cast<unsigned char>(c));
}

void appendPrintable(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (isControl(byte)) {
            const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            out.append(escape, sizeof escape);
        } else {
            appendLatin1(out, byte);
        }
    }
}

void appendDecimal(std::string& out, std::uint64_t number) { appendNumber(out, number); }
void appendSignedDecimal(std::string& out, std::int64_t number) { appendNumber(out, number); }

std::size_t decimalWidth(std::uint64_t number) {
    std::size_t width = 1;
    while (number >= 10) {
        number /= 10;
        ++width;
    }
    return width;
}

}  // namespace tool
