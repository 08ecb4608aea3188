// The entry decoder and the rendering of values as text.
//
// An entry is tag (2), type (2), count (4) and value (4). BYTE, ASCII,
// SHORT, LONG and RATIONAL values are rendered; every other type leaves
// count and value 0 and the text empty. An entry's fields are read at
// once; a run of entries past the end of the file is passed in one step,
// and the bytes of a text past it are counted, not read.
#include "reader/entry.h"

#include <algorithm>

#include "reader/fields.h"
#include "reader/image_facts.h"
#include "reader/tiff_format.h"
#include "reader/value_text.h"

namespace taglens {

namespace {

// ASCII lines: the first holds 60 bytes, every later one 59, each ended by
// "\r". Bytes are copied as they are, NULs included.
constexpr std::uint32_t kAsciiBreakColumn = 59;
// Lists: a "\r" goes after the element that brings the line to 59 columns,
// and the list stops once the text reaches 2030 characters.
constexpr std::uint32_t kListBreakColumn = 59;
constexpr std::size_t kListStopLength = 2030;

void renderShortAscii(std::int32_t count, std::uint32_t value) {
    TextWriter text;
    for (std::int32_t i = 0; i < count && i < 4; ++i) text.append(static_cast<char>(value >> (8 * i)));
}

void renderAscii(std::int32_t count, std::uint32_t value) {
    FileStream& file = libraryState.file;
    file.seek(value);
    TextWriter text;
    std::uint32_t column = 0;
    std::int64_t copied = 0;
    while (copied < count && text.length() < kTextCapacity) {
        if (file.pastTheEnd()) {
            // The file ends before the position: every byte to come reads
            // as 0 where it is. The rest of the line is written at once and
            // its bytes counted as missing, as a read of each would count
            // them (a text of 2,047 bytes past the end, in each of thousands
            // of entries, was most of a listing's time).
            static const char kNuls[kAsciiBreakColumn + 1] = {};
            const std::int64_t toBreak = kAsciiBreakColumn + 1 - column;
            const std::int64_t run = std::min({toBreak, count - copied,
                                               static_cast<std::int64_t>(kTextCapacity - text.length())});
            text.append(kNuls, static_cast<std::size_t>(run));
            file.countMissing(static_cast<std::uint64_t>(run));
            copied += run;
            column += static_cast<std::uint32_t>(run) - 1;
        } else {
            text.append(static_cast<char>(readU8()));
            ++copied;
        }
        if (column >= kAsciiBreakColumn) {
            text.append('\r');
            column = 0;
        }
        ++column;
    }
}

std::uint32_t readElement(std::uint32_t type) {
    switch (type) {
        case kTypeByte: return readU8();
        case kTypeShort: return readU16();
        default: return readU32();
    }
}

void renderList(std::uint32_t type, std::int32_t count, std::uint32_t value) {
    libraryState.file.seek(value);
    TextWriter text;
    std::uint32_t column = 0;
    char digits[11];
    for (std::int32_t i = 0; i < count; ++i) {
        std::size_t n = formatSigned(static_cast<std::int32_t>(readElement(type)), digits);
        if (i == 0) {
            text.append(digits, n);
            column = static_cast<std::uint32_t>(n);
        } else {
            bool comma = text.last() != '\r';
            // The list ends before the first element that does not fit whole.
            if (!text.fits(n + (comma ? 1 : 0))) break;
            if (comma) text.append(',');
            text.append(digits, n);
            column += static_cast<std::uint32_t>(n) + 1;
        }
        if (column >= kListBreakColumn) {
            text.append('\r');  // dropped when the text is full
            column = 0;
        } else if (text.length() >= kListStopLength) {
            break;
        }
    }
}

void renderSingle(std::uint32_t value) {
    char digits[11];
    std::size_t n = formatSigned(static_cast<std::int32_t>(value), digits);
    TextWriter text;
    text.append(digits, n);
}

// The largest count whose values still fit in the 4-byte value field.
std::int32_t inFieldCount(std::uint32_t type) {
    switch (type) {
        case kTypeByte: return 4;
        case kTypeShort: return 2;
        default: return 1;
    }
}

bool hasCountAndValue(std::uint32_t type) { return type >= kTypeByte && type <= kTypeRational; }

// The entry's tag and type, and its count and value when its type has
// them; the position ends past the entry. An entry that lies whole in a
// cached block is decoded there; any other is read as its bytes come,
// with the tag and type first, as the count and value of other types are
// never read.
void readFields(CurrentEntry& entry) {
    if (const std::uint8_t* bytes = readBytesInPlace(kEntrySize)) {
        entry.tag = u16At(bytes);
        entry.type = u16At(bytes + 2);
        if (hasCountAndValue(entry.type)) {
            entry.count = static_cast<std::int32_t>(u32At(bytes + 4));
            entry.value = u32At(bytes + 8);
        }
        return;
    }
    std::uint8_t tagAndType[kTagAndTypeSize];
    readBytes(tagAndType, kTagAndTypeSize);
    entry.tag = u16At(tagAndType);
    entry.type = u16At(tagAndType + 2);
    if (!hasCountAndValue(entry.type)) {
        libraryState.file.seekRelative(kEntrySize - kTagAndTypeSize);  // past the count and value fields, unread
        return;
    }
    std::uint8_t countAndValue[kEntrySize - kTagAndTypeSize];
    readBytes(countAndValue, sizeof countAndValue);
    entry.count = static_cast<std::int32_t>(u32At(countAndValue));
    entry.value = u32At(countAndValue + 4);
}

// Entries past the end of the file read as all zeros: passes the one at the
// position and those that follow it `stride` bytes apart, up to `count` in
// all, leaving what readEntry(Skip) on each of them would leave. Returns how
// many it passed: 0 when the entry at the position is there, whole or in part.
std::uint32_t passEntriesPastTheEnd(std::uint32_t count, std::uint32_t stride) {
    FileStream& file = libraryState.file;
    if (!file.pastTheEnd()) return 0;
    const std::uint32_t start = file.position();
    // The run ends where the next entry's offset would wrap past 0xFFFFFFFF
    // to the start of the file, whose bytes are there again.
    const std::uint32_t untilWrap = (0xFFFFFFFFu - start) / stride + 1;
    const std::uint32_t run = count < untilWrap ? count : untilWrap;
    // Each entry of the run reads its tag and type as zeros and skips its
    // count and value: no value to read, no fact to capture.
    file.countMissing(std::uint64_t{kTagAndTypeSize} * run);
    file.seek(start + stride * (run - 1) + (kEntrySize - kTagAndTypeSize));
    libraryState.currentEntry = CurrentEntry{};
    return run;
}

}  // namespace

std::uint32_t readEntries(std::uint32_t count, std::uint32_t stride) {
    if (count == 0) return 0;
    std::uint32_t passed = passEntriesPastTheEnd(count, stride);
    if (passed > 0) return passed;
    readEntry(ValueText::Skip);
    return 1;
}

void readEntry(ValueText mode) {
    LibraryState& state = libraryState;
    FileStream& file = state.file;
    CurrentEntry& entry = state.currentEntry;
    entry = CurrentEntry{};
    readFields(entry);
    const bool render = mode == ValueText::Render;
    std::uint32_t numerator = 0;

    if (!hasCountAndValue(entry.type)) {
        if (render) TextWriter{};  // a text begun and left empty
        captureFact(entry, numerator);
        return;
    }

    const std::uint32_t returnPosition = file.position();

    switch (entry.type) {
        case kTypeAscii:
            if (!render) break;
            if (entry.count <= 4) {
                renderShortAscii(entry.count, entry.value);
            } else {
                renderAscii(entry.count, entry.value);
                file.seek(returnPosition);
            }
            break;
        case kTypeRational: {
            // Only the first rational is read, whatever the count.
            file.seek(entry.value);
            numerator = readU32();
            if (render) {
                std::uint32_t denominator = readU32();
                char digits[11];
                TextWriter text;
                text.append(digits, formatUnsigned(numerator, digits));
                text.append('/');
                text.append(digits, formatUnsigned(denominator, digits));
            }
            file.seek(returnPosition);
            break;
        }
        default:  // BYTE, SHORT, LONG
            if (!render) break;
            if (entry.count <= inFieldCount(entry.type)) {
                // The field is not split: the whole 4 bytes make one number.
                renderSingle(entry.value);
            } else {
                renderList(entry.type, entry.count, entry.value);
                file.seek(returnPosition);
            }
            break;
    }
    captureFact(entry, numerator);
}

}  // namespace taglens
