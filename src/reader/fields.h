// Little-endian field access at the current position of the open file.
// Every byte the reader and the repair move passes through these: one at a
// time, or a few at once (an entry's fields), copied or read where they lie
// in the cache, and then decoded in memory.
#pragma once

#include <cstdint>

#include "frame/library_state.h"

namespace taglens {

inline std::uint32_t readU8() { return libraryState.file.readByte(); }

// Two bytes, the first one the low byte: 0..65535.
inline std::uint32_t readU16() {
    std::uint32_t low = readU8();
    std::uint32_t high = readU8();
    return low | (high << 8);
}

// Four bytes, the first one the lowest.
inline std::uint32_t readU32() {
    std::uint32_t b0 = readU8();
    std::uint32_t b1 = readU8();
    std::uint32_t b2 = readU8();
    std::uint32_t b3 = readU8();
    return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

// `count` bytes at once, exactly as `count` calls of readU8 read them.
inline void readBytes(std::uint8_t* out, std::uint32_t count) { libraryState.file.read(out, count); }

// `count` bytes read where they lie in the stream's cache, when it holds
// them all (then the position is past them); else nullptr and nothing read.
inline const std::uint8_t* readBytesInPlace(std::uint32_t count) { return libraryState.file.readInPlace(count); }

// Little-endian values in bytes already read.
inline std::uint32_t u16At(const std::uint8_t* bytes) { return bytes[0] | (std::uint32_t{bytes[1]} << 8); }
inline std::uint32_t u32At(const std::uint8_t* bytes) {
    return u16At(bytes) | (u16At(bytes + 2) << 16);
}

// Writes v at the position, lowest byte first, in one platform write so the
// value is never left half written. False when not all four were written.
inline bool writeU32(std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return libraryState.file.write(bytes, 4);
}

}  // namespace taglens
