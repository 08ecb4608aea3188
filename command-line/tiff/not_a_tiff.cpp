// The first eight bytes against the header's two forms.
#include "tiff/not_a_tiff.h"

#include <fmt/core.h>

#include "tiff/message_numbers.h"
#include "tiff/tiff_fields.h"

namespace tool {
namespace {

// Tells why a file cannot be a TIFF by testing its length first and then its header, and returns
// an empty string as soon as the file may be one. The message shows the first bytes both in hex
// and as text.
constexpr std::size_t kShownStartBytes = 4;

bool isTiffHeader(const std::uint8_t* bytes) {
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    const bool big = bytes[0] == 'M' && bytes[1] == 'M';
    // The version is a 16-bit number in the order the mark gives: 42 is 2A 00 after II and 00 2A
    // after MM.
    const std::uint8_t version = little ? bytes[2] : bytes[3];
    const std::uint8_t high = little ? bytes[3] : bytes[2];
    return (little || big) && high == 0 && (version == tiff::kVersion || version == tiff::kBigTiffVersion);
}

}  // namespace

std::string whyNotTiff(ByteSource& source) {
    const std::uint64_t length = source.length();
    if (length == 0) return "the file is empty";
    if (length < tiff::kHeaderSize)
        return fmt::format("the file is {}, shorter than a TIFF header ({} bytes)", counted(length, "byte"),
                           tiff::kHeaderSize);
    std::uint8_t bytes[tiff::kHeaderSize] = {};
    std::size_t arrived = 0;
    // The length promised a whole header, so a short or failed read says nothing about the format.
    if (!source.read(0, tiff::kHeaderSize, bytes, arrived) || arrived < tiff::kHeaderSize) return "";
    if (isTiffHeader(bytes)) return "";
    std::string hex, text;
    for (std::size_t i = 0; i < kShownStartBytes; ++i) {
        hex += fmt::format("{}{:02X}", i == 0 ? "" : " ", bytes[i]);
        // Quotes and backslashes become dots like unprintable bytes, as the text stands between
        // quotes: 89 50 4E 47 shows as ".PNG".
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"' && bytes[i] != '\\' ? char(bytes[i]) : '.';
    }
    return fmt::format("the file starts with {} (\"{}\"), not II or MM and 42", hex, text);
}

}  // namespace tool
