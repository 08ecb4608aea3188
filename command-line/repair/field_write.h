// The one field a repair (or its undo) writes, and the checks around it
// that both share: whether a file has settled, the field's value in the
// held file, and the field written in its own width and byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/held_file.h"

namespace tool {

// The one field a repair wrote, and the file as it was just after: what
// it takes to put the old value back, and to know the file has not
// changed since.
struct FieldWrite {
    std::uint64_t offset = 0;  // of the field in the file
    std::uint32_t width = 0;   // 2 or 4 bytes
    bool bigEndian = false;    // the field's byte order
    std::uint64_t oldValue = 0;
    std::uint64_t newValue = 0;
    std::uint64_t fileSize = 0;  // after the write
    std::int64_t modifiedNanoseconds = 0;
};

// Why a file modified at `modifiedNanoseconds` is too young to write, or
// empty when it has settled (or `minAgeSeconds` is 0).
std::string whyNotSettled(std::int64_t modifiedNanoseconds, std::uint32_t minAgeSeconds);

// The field's value in the held file now; nothing when it cannot be read whole.
std::optional<std::uint64_t> fieldNow(HeldFile& file, const FieldWrite& field);

// Writes `value` into the field, in one write; empty, or why it failed.
std::string writeField(HeldFile& file, const FieldWrite& field, std::uint64_t value);

}  // namespace tool
