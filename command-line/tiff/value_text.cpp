// Rendering value text in the library's shape.
#include "tiff/value_text.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstring>

#include "tiff/tiff_fields.h"

namespace tool {
namespace {

constexpr char kLineBreak = '\r';
constexpr std::size_t kMostTextPositions = 2047;  // the library's buffer less its NUL
constexpr std::size_t kListStop = 2030;           // a list stops once its text is this long
constexpr std::size_t kLineLength = 59;           // a list line ends once it is this long
constexpr std::size_t kFirstAsciiLine = 60;
constexpr std::size_t kAsciiLine = 59;
// No list of more elements reaches 2,030 characters: each takes one and a comma.
constexpr std::size_t kMostListElements = kListStop / 2 + 1;

std::string element(const ValueBytes& value, std::uint16_t type, std::size_t size, std::size_t i) {
    const std::uint64_t bits = value.layout.number(value.bytes.data() + i * size, size);
    switch (type) {
        case tiff::kFloat: {
            // The pattern is cut to 32 bits before the copy, because copying four bytes straight
            // from the 64-bit number would take the wrong half on a big-endian host.
            auto narrow = static_cast<std::uint32_t>(bits);
            float real;
            std::memcpy(&real, &narrow, sizeof real);
            return fmt::format("{}", real);
        }
        case tiff::kDouble: {
            double real;
            std::memcpy(&real, &bits, sizeof real);
            return fmt::format("{}", real);
        }
        default: return isSignedType(type) ? std::to_string(signedOf(bits, size)) : std::to_string(bits);
    }
}

// The library's list: "," between elements, except after a line break.
std::string list(const ValueBytes& value, std::uint16_t type, std::size_t size) {
    std::string text;
    std::size_t line = 0;
    // The division drops a last element that the byte limit cut in two, and no bytes at all give
    // an empty text.
    const std::size_t elements = value.bytes.size() / size;
    for (std::size_t i = 0; i < elements; ++i) {
        const std::string decimal = element(value, type, size, i);
        if (i > 0 && text.back() != kLineBreak) text += ',';
        text += decimal;
        // The comma is counted even after a line break, where none is written. With one-digit
        // values the first line closes at 30 elements, counted as 59. The next also closes at 30,
        // counted as 60 though it holds 59 characters.
        line += decimal.size() + (i > 0 ? 1 : 0);
        if (line >= kLineLength) {
            text += kLineBreak;
            // The length is tested only while a line stays open, so a text that passes the stop
            // just as a line closes takes at least one more element, if there is one.
            line = 0;
        } else if (text.size() >= kListStop) {
            break;
        }
    }
    return text;
}

std::string asciiLines(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    std::size_t line = 0;
    std::size_t room = kFirstAsciiLine;
    for (std::uint8_t byte : bytes) {
        if (byte == 0 || text.size() >= kMostTextPositions) break;
        // The break waits for a byte that needs the new line, so 60 characters end without one and
        // 61 become 60, a break and 1. The break itself uses up a position, hence the second
        // length test below.
        if (line == room) {
            text += kLineBreak;
            line = 0;
            room = kAsciiLine;
            if (text.size() >= kMostTextPositions) break;
        }
        text += static_cast<char>(byte);
        ++line;
    }
    return text;
}

}  // namespace

std::string valueText(ByteSource& source, const RawEntry& entry, std::size_t& budget) {
    const std::size_t size = elementSize(entry);
    // The zero size must be turned away here, since list divides by it.
    if (size == 0 || entry.type == tiff::kUndefined || entry.count == 0) return "";
    const bool rational = entry.type == tiff::kRational || entry.type == tiff::kSRational;
    // The limit is in bytes: for SHORT it is 1016 elements of 2, or 2032.
    std::size_t limit = entry.type == tiff::kAscii ? kMostTextPositions : rational ? size : kMostListElements * size;
    const ValueSpan span = valueSpan(entry);
    if (!span.inField) limit = std::min(limit, budget);
    ValueBytes value = readValueBytes(source, entry, limit);
    // The subtraction is capped so that the unsigned budget stops at zero instead of wrapping
    // round.
    if (!span.inField) budget -= std::min(budget, value.bytes.size());

    if (entry.type == tiff::kAscii) return asciiLines(value.bytes);
    if (rational) {
        // A spent budget or a short read can leave fewer than the 8 bytes that the two halves
        // below need.
        if (value.bytes.size() < size) return "";
        const std::uint64_t numerator = value.layout.number(value.bytes.data(), 4);
        const std::uint64_t denominator = value.layout.number(value.bytes.data() + 4, 4);
        if (entry.type == tiff::kSRational)
            return fmt::format("{}/{}", signedOf(numerator, 4), signedOf(denominator, 4));
        return fmt::format("{}/{}", numerator, denominator);
    }
    return list(value, entry.type, size);
}

}  // namespace tool
