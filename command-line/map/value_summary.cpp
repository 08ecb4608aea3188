// Values by type. Only the first few values are read, however large the
// count: kShownValues numbers, kShownText characters, kShownBytes bytes.
#include "map/value_summary.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstring>

#include "batch/file_names.h"
#include "check/check_context.h"
#include "tiff/tiff_fields.h"

namespace tool {
namespace {

constexpr std::size_t kShownValues = 8;
constexpr std::size_t kShownText = 80;
constexpr std::size_t kShownBytes = 8;

// The offset is in bytes, not elements, and nothing here checks it against the buffer, so callers
// pass only elements that arrived whole.
std::uint32_t u32At(const ValueBytes& value, std::size_t at) {
    return static_cast<std::uint32_t>(value.layout.number(value.bytes.data() + at, 4));
}

// Expects element i to be present in full, which the loop in valueSummary ensures by counting
// whole elements. The signed cases fetch the raw bits as unsigned and narrow them to the type's
// own width to recover the sign: an SSHORT of 0xFFFF arrives as 65535 and prints as -1.
std::string element(const ValueBytes& bytes, std::uint16_t type, std::size_t i) {
    switch (type) {
        case tiff::kSByte: return std::to_string(static_cast<std::int8_t>(bytes.bytes[i]));
        case tiff::kSLong8: return std::to_string(static_cast<std::int64_t>(unsignedElement(bytes, type, i)));
        case tiff::kSShort: return std::to_string(static_cast<std::int16_t>(unsignedElement(bytes, type, i)));
        case tiff::kSLong: return std::to_string(static_cast<std::int32_t>(unsignedElement(bytes, type, i)));
        // Two 32-bit halves per element, so element 1 reads its numerator at byte 8 and its
        // denominator at byte 12. The pair is printed undivided, so a zero denominator needs no
        // special case.
        case tiff::kRational: return fmt::format("{}/{}", u32At(bytes, 8 * i), u32At(bytes, 8 * i + 4));
        case tiff::kSRational:
            return fmt::format("{}/{}", static_cast<std::int32_t>(u32At(bytes, 8 * i)),
                               static_cast<std::int32_t>(u32At(bytes, 8 * i + 4)));
        case tiff::kFloat: {
            std::uint32_t bits = u32At(bytes, 4 * i);
            float value;
            // The byte order is already resolved in the integer; memcpy then reinterprets its bits
            // as a float without breaking aliasing rules.
            std::memcpy(&value, &bits, sizeof value);
            return fmt::format("{:g}", value);
        }
        case tiff::kDouble: {
            std::uint64_t bits = bytes.layout.number(bytes.bytes.data() + 8 * i, 8);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return fmt::format("{:g}", value);
        }
        default: return std::to_string(unsignedElement(bytes, type, i));
    }
}

// Whether each string of the value (split at its NULs) is valid UTF-8.
bool allUtf8(const std::vector<std::uint8_t>& bytes) {
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!rest.empty()) {
        const std::size_t nul = rest.find('\0');
        if (!isValidUtf8(rest.substr(0, nul))) return false;
        // Without a NUL the rest is the last string and is dropped whole; npos + 1 would wrap to
        // 0, remove nothing and loop forever.
        rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
    }
    return true;
}

// The first string, up to kShownText bytes, cut at a character when it is
// UTF-8.
ValueSummary text(const ValueBytes& value, std::uint64_t count) {
    // The judgement covers all bytes that were read, not just the string shown, so an invalid
    // second string makes the whole value Latin-1.
    ValueSummary summary{"", allUtf8(value.bytes)};
    std::string shown;
    for (std::size_t i = 0; i < value.bytes.size() && value.bytes[i] != 0; ++i)
        shown.push_back(static_cast<char>(value.bytes[i]));
    bool cut = shown.size() > kShownText;
    std::size_t keep = std::min(shown.size(), kShownText);
    // shown[keep] is the first byte to be dropped; while it is a continuation byte the cut falls
    // inside a character. A three-byte character at 79 to 81 moves the cut from 80 back to 79. The
    // index is in range because a cut means more than 80 bytes.
    if (cut && summary.utf8)
        while (keep > 0 && (static_cast<unsigned char>(shown[keep]) & 0xC0) == 0x80) --keep;  // inside a character
    shown.resize(keep);
    // The number in brackets is the entry's whole count, NULs and later strings included, not the
    // length of the string that was cut.
    summary.text = "\"" + shown + (cut ? "...\"" : "\"") + (cut ? fmt::format(" ({} bytes)", grouped(count)) : "");
    return summary;
}

}  // namespace

ValueSummary valueSummary(ByteSource& source, const RawEntry& entry) {
    const ValueSpan span = valueSpan(entry);
    if (!span.knownType) return {fmt::format("(type {}: size unknown)", entry.type)};
    if (entry.count == 0) return {"(no values)"};
    // A value held in the entry itself has no offset to test. An offset equal to the file length
    // already counts as past the end.
    if (!span.inField && span.offset >= source.length()) return {"(past the end of the file)"};
    const std::uint32_t size = elementSize(entry);
    const bool bytesShown = entry.type == tiff::kUndefined;
    // Counted in elements, not bytes. Text asks for far more than it shows, because its encoding
    // is judged on the longer sample.
    const std::size_t wanted = entry.type == tiff::kAscii ? kJudgedTextBytes : bytesShown ? kShownBytes : kShownValues;
    ValueBytes value = readValueBytes(source, entry, wanted * size);
    if (entry.type == tiff::kAscii) return text(value, entry.count);

    std::string out = bytesShown ? fmt::format("{} bytes:", grouped(entry.count)) : "";
    // Integer division drops a partial last element: 5 bytes of a SHORT array give 2 values.
    const std::size_t arrived = value.bytes.size() / size;
    for (std::size_t i = 0; i < arrived; ++i) {
        if (bytesShown)
            out += fmt::format(" {:02X}", value.bytes[i]);
        else
            out += (i == 0 ? "" : ", ") + element(value, entry.type, i);
    }
    // Fewer than wanted means the bytes ran out; otherwise the display limit stopped the list.
    // With 6 SHORTs of which 3 arrive, the note speaks of the file's end; with 1,024 of which 8
    // are shown, it gives the count.
    if (arrived < entry.count) {
        if (arrived * size < span.length && arrived < wanted)
            out += " (the rest past the end of the file)";
        else if (!bytesShown)
            out += fmt::format(", ... ({} values)", grouped(entry.count));
        else
            out += " ...";
    }
    return {out};
}

}  // namespace tool
