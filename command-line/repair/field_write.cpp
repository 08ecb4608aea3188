// The field's bytes, lowest first in a little-endian file and highest
// first in a big-endian one, and the settle time read from the clock.
#include "repair/field_write.h"

#include <fmt/core.h>

#include <chrono>

#include "platform/file_system.h"

namespace tool {
namespace {

constexpr std::uint32_t kByteBits = 8;
constexpr std::uint32_t kWidestField = sizeof(std::uint64_t);

// A field's value from its bytes, and its bytes from a value.
std::uint64_t fieldValue(const std::uint8_t* bytes, std::uint32_t width, bool bigEndian) {
    std::uint64_t value = 0;
    // Takes bytes from the lowest up: big-endian 01 02 with width 2 reads index 1 first (2), then
    // index 0 shifted by 8 (256), giving 258. Each byte is widened to 64 bits first, since an
    // 8-byte field shifts by up to 56.
    for (std::uint32_t i = 0; i < width; ++i)
        value |= std::uint64_t{bytes[bigEndian ? width - 1 - i : i]} << (kByteBits * i);
    return value;
}

// Bits of the value above the field's width are dropped silently; repairInPlace would notice, as
// it compares the value read back with the one meant.
void putField(std::uint8_t* bytes, std::uint32_t width, bool bigEndian, std::uint64_t value) {
    for (std::uint32_t i = 0; i < width; ++i)
        bytes[bigEndian ? width - 1 - i : i] = static_cast<std::uint8_t>(value >> (kByteBits * i));
}

}  // namespace

std::string whyNotSettled(std::int64_t modifiedNanoseconds, std::uint32_t minAgeSeconds) {
    if (minAgeSeconds == 0) return "";
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Both times must count nanoseconds from the same epoch.
    const std::int64_t age = now - modifiedNanoseconds;
    if (age < 0)
        return fmt::format("modified in the future (by the clock here), so it may still be being written "
                           "(--min-age {})",
                           minAgeSeconds);
    // Compared in nanoseconds, so 59.9 s against a minimum of 60 is still too young, though the
    // message rounds it down to 59.
    if (age >= std::int64_t{minAgeSeconds} * kNanosecondsPerSecond) return "";
    return fmt::format("modified {} s ago, so it may still be being written (--min-age {})",
                       age / kNanosecondsPerSecond, minAgeSeconds);
}

std::optional<std::uint64_t> fieldNow(HeldFile& file, const FieldWrite& field) {
    // The width bounds the read into the fixed 8-byte buffer below.
    if (field.width == 0 || field.width > kWidestField) return std::nullopt;
    std::uint8_t bytes[kWidestField] = {};
    std::size_t arrived = 0;
    // A short read is refused, or the buffer's leftover zeros would pass for part of the value.
    if (!file.readAt(field.offset, field.width, bytes, arrived) || arrived != field.width) return std::nullopt;
    return fieldValue(bytes, field.width, field.bigEndian);
}

// Takes the value apart from the field's own old and new ones, so one FieldWrite serves for
// writing either.
std::string writeField(HeldFile& file, const FieldWrite& field, std::uint64_t value) {
    if (field.width == 0 || field.width > kWidestField) return "cannot write: a field of " + std::to_string(field.width) + " bytes";
    std::uint8_t bytes[kWidestField] = {};
    putField(bytes, field.width, field.bigEndian, value);
    return file.writeAt(field.offset, bytes, field.width);
}

}  // namespace tool
