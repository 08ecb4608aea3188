// Splitting and converting value texts for the text and JSON outputs.
#include "output/display_text.h"

#include <algorithm>
#include <charconv>

#include "batch/file_names.h"
#include "tiff/message_numbers.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

void appendLatin1(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
    } else {
        // Two UTF-8 bytes cover U+0080 to U+00FF: the top two bits go into the lead byte and the
        // low six into the continuation byte, so 0xE9 becomes 0xC3 0xA9.
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
}

std::size_t characterLength(std::string_view bytes) { return utf8CharacterLength(bytes); }

// The C0 controls, DEL and the C1 range; 0xA0 is the first byte above them that counts as
// printable.
bool isLatin1Control(unsigned char byte) { return byte < 0x20 || (byte >= 0x7F && byte < 0xA0); }

template <typename Number>
void appendNumber(std::string& out, Number number) {
    // Room for any 64-bit number: at most 20 characters, sign included, so to_chars cannot run out
    // of space and its error code is not looked at.
    char digits[24];
    auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, written.ptr);
}

}  // namespace

bool isValidText(std::string_view bytes, bool skipBreaks) {
    while (!bytes.empty()) {
        // A length of 0 means no valid character starts here. With breaks skipped, the length also
        // covers a break inside the character, so taking it off lands on the next character.
        std::size_t length = utf8CharacterLength(bytes, skipBreaks ? kTextLineBreak : 0);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

TextReading entryReading(const Entry& entry) {
    if (entry.type != tiff::kAscii) return TextReading::kLatin1;
    // Judged on the value's bytes when they were read (the text may end
    // inside a character, at its 2,047th), else on the text.
    if (entry.values.kind == EntryValues::Kind::kStrings) {
        // One string that is not valid UTF-8 turns the whole entry to Latin-1, so its strings are
        // never read in two ways.
        for (const std::string& string : entry.values.strings)
            if (!isValidUtf8(string)) return TextReading::kLatin1;
        return TextReading::kUtf8;
    }
    return readingOf(entry.text, true);
}

std::string_view nextTextLine(std::string_view& rest) {
    std::size_t end = rest.find(kTextLineBreak);
    std::string_view line = rest.substr(0, end);
    // Without a break, npos + 1 would wrap to 0 and take nothing off, and a caller looping until
    // `rest` is empty would never end.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

std::string_view nextTextLine(std::string_view& rest, TextReading reading, std::string& room) {
    // Kept because the character has to be measured across the break, which the call below takes
    // off `rest`.
    const std::string_view whole = rest;
    std::string_view line = nextTextLine(rest);
    if (reading != TextReading::kUtf8 || rest.empty()) return line;
    // Does a character start in the line's last three bytes and run past
    // the break? Then its other bytes come over from the next line.
    for (std::size_t back = 1; back <= 3 && back <= line.size(); ++back) {
        auto byte = static_cast<unsigned char>(line[line.size() - back]);
        // Steps back over continuation bytes to the lead byte. If all three last bytes are
        // continuation bytes, even a four-byte character is already complete on this line.
        if (isUtf8Continuation(byte)) continue;
        std::size_t start = line.size() - back;
        std::size_t breaks = 0;
        std::size_t length = utf8CharacterLength(whole.substr(start), kTextLineBreak, &breaks);
        // Nothing moves unless the character is valid, spans exactly one break and has bytes
        // beyond it.
        if (length == 0 || breaks != 1 || start + length <= line.size() + 1) return line;
        // The length includes the break, hence the 1 taken off. For a line "ab" plus 0xE2, a
        // break, then 0x82 0xAC: start is 2, length 4 and line size 3, so 2 bytes move.
        std::size_t moved = start + length - line.size() - 1;  // bytes after the break
        room.assign(line);
        room.append(rest.substr(0, moved));
        // The moved bytes leave `rest`, or the next line would show them again. The view returned
        // here points into `room`, so it holds only until the caller reuses that buffer.
        rest.remove_prefix(moved);
        return room;
    }
    return line;
}

void appendAsUtf8(std::string& out, std::string_view bytes, TextReading reading) {
    while (!bytes.empty()) {
        // A run of ASCII is the same in either reading: one append.
        std::size_t ascii = 0;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
        if (ascii > 0) {
            out.append(bytes.data(), ascii);
            bytes.remove_prefix(ascii);
            continue;
        }
        std::size_t length = reading == TextReading::kUtf8 ? characterLength(bytes) : 0;
        if (length == 0) {
            // A stray byte is written as one Latin-1 character and reading resumes at the very
            // next byte, so the loop advances even on invalid input.
            appendLatin1(out, static_cast<unsigned char>(bytes[0]));
            length = 1;
        } else {
            out.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
}

void appendPrintable(std::string& out, std::string_view bytes, TextReading reading) {
    while (!bytes.empty()) {
        std::size_t length = reading == TextReading::kUtf8 ? characterLength(bytes) : 0;
        if (length == 0) {
            auto byte = static_cast<unsigned char>(bytes[0]);
            if (isLatin1Control(byte))
                appendHexEscape(out, byte);
            else
                appendLatin1(out, byte);
            length = 1;
        } else if (isControlCharacter(bytes.substr(0, length))) {
            // The escape is per byte, not per character: U+0085 stored as two bytes gives two
            // escapes, while the same control read as Latin-1 gives one.
            for (char c : bytes.substr(0, length)) appendHexEscape(out, static_cast<unsigned char>(c));
        } else {
            out.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
}

namespace {

// The value's bytes when they may be text, and whether they are all of it.
std::string_view byteValueText(const Entry& entry, std::string& room, bool& whole) {
    // The view returned points into the entry or into `room`, so both must outlive it.
    const EntryValues& values = entry.values;
    whole = !values.truncated;
    if (entry.type == tiff::kAscii) return {};
    if (values.kind == EntryValues::Kind::kStrings && values.strings.size() == 1) return values.strings.front();
    if (values.kind == EntryValues::Kind::kBlob) {
        // Only the head of a blob is at hand, so it counts as incomplete even when `truncated` is
        // not set.
        whole = false;
        return values.blobHead;
    }
    if (values.kind != EntryValues::Kind::kIntegers || (entry.type != tiff::kByte && entry.type != tiff::kUndefined))
        return {};
    room.clear();
    for (std::int64_t byte : values.integers) room.push_back(static_cast<char>(byte));
    return room;
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string byteTextLine(const Entry& entry) {
    std::string room;
    bool whole = true;
    std::string_view bytes = byteValueText(entry, room, whole);
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    // A blob's head may end inside a character: judge what is whole of it.
    if (!whole) {
        // Drops up to three bytes only if they do not start a valid character and what remains is
        // valid. For text ending in 0xE2 0x82, one byte off leaves a lone 0xE2, which fails; two
        // bytes off passes. A complete last character is kept.
        for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const std::string_view kept = bytes.substr(0, bytes.size() - back);
            if (utf8CharacterLength(bytes.substr(kept.size())) == 0 && isValidText(kept)) {
                bytes = kept;
                break;
            }
        }
    }
    if (bytes.size() < 4 || !isValidText(bytes)) return {};
    std::string line;
    // Both totals count characters over the whole text, also past the cut: one unprintable
    // character passes among 20 but not among 19.
    std::size_t characters = 0, unprintable = 0, all = 0;
    bool cut = !whole;
    for (std::string_view rest = bytes; !rest.empty();) {
        // Never 0 here, since the text was found valid above; otherwise the loop would stand
        // still.
        std::size_t length = utf8CharacterLength(rest);
        std::string_view character = rest.substr(0, length);
        rest.remove_prefix(length);
        ++all;
        if (isWhiteSpace(character[0])) {
            // White space at the start is dropped, and white space past the width does not by
            // itself mark the line as cut.
            if (!line.empty() && line.back() != ' ' && characters < kTextLineWidth) {
                line += ' ';
                ++characters;
            }
            // Leaves before the control character test, so tabs and line ends do not count as
            // unprintable.
            continue;
        }
        if (isControlCharacter(character)) ++unprintable;
        if (characters < kTextLineWidth) {
            line += character;
            ++characters;
        } else {
            cut = true;
        }
    }
    // Nearly all printable: one byte in twenty may be something else.
    if (unprintable * 20 > all) return {};
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (cut) line += " ... (" + grouped(entry.count) + " bytes)";
    return line;
}

std::vector<std::string> valueMeanings(const Entry& entry, tiff::TagSpace space) {
    std::vector<std::string> meanings;
    if (entry.values.kind != EntryValues::Kind::kIntegers || !hasNamedValues(entry.tag, space)) return meanings;
    bool any = false;
    for (std::int64_t value : entry.values.integers) {
        // The call stands left of `||` so that it runs for every value; the other way round, the
        // list would stop growing after the first named value and no longer match the values by
        // index.
        any = !meanings.emplace_back(valueMeaning(entry.tag, value, space)).empty() || any;
    }
    // An empty list is how meaningSuffix and the JSON writer know that there is nothing to show.
    if (!any) meanings.clear();
    return meanings;
}

std::string meaningSuffix(const std::vector<std::string>& meanings) {
    if (meanings.empty()) return {};
    const bool same = std::all_of(meanings.begin(), meanings.end(),
                                  [&](const std::string& meaning) { return meaning == meanings.front(); });
    std::string suffix = " (";
    // Equal meanings are written once, so three values that all mean "x" give " (x)".
    for (std::size_t i = 0; i < (same ? 1 : meanings.size()); ++i) {
        if (i > 0) suffix += "; ";
        suffix += meanings[i].empty() ? "?" : meanings[i];
    }
    return suffix + ")";
}

void appendDecimal(std::string& out, std::uint64_t number) { appendNumber(out, number); }
void appendSignedDecimal(std::string& out, std::int64_t number) { appendNumber(out, number); }

std::size_t decimalWidth(std::uint64_t number) {
    // Starts at 1 so that 0 takes one character; 1811 is divided three times and gives 4.
    std::size_t width = 1;
    while (number >= 10) {
        number /= 10;
        ++width;
    }
    return width;
}

}  // namespace tool
