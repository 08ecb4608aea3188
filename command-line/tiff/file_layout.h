// How a TIFF file lays out its numbers, as its header says: the byte order
// ("II" little-endian, "MM" big-endian) and the offset width (classic TIFF,
// version 42, with 4-byte offsets; BigTIFF, version 43, with 8-byte ones).
// Every field the tool reads from a file goes through Layout::number, the
// one place the byte order is applied; every size of the IFD structure
// comes from the layout, so the readers above hold no second copy of their
// code per order or width.
//
//   classic IFD: count 2 bytes, entries of 12 (tag 2, type 2, count 4,
//                value field 4), link 4
//   BigTIFF IFD: count 8 bytes, entries of 20 (tag 2, type 2, count 8,
//                value field 8), link 8
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiff/byte_source.h"

namespace tool {

struct Layout {
    bool bigEndian = false;
    bool bigTiff = false;

    constexpr std::uint32_t headerSize() const { return bigTiff ? 16 : 8; }
    constexpr std::uint32_t entryCountSize() const { return bigTiff ? 8 : 2; }
    constexpr std::uint32_t entrySize() const { return bigTiff ? 20 : 12; }
    constexpr std::uint32_t countFieldSize() const { return bigTiff ? 8 : 4; }
    constexpr std::uint32_t valueFieldOffset() const { return 4 + countFieldSize(); }  // after tag and type
    constexpr std::uint32_t valueFieldSize() const { return bigTiff ? 8 : 4; }
    constexpr std::uint32_t linkSize() const { return bigTiff ? 8 : 4; }
    // IFDs and values start on a word, in BigTIFF as in classic TIFF:
    // libtiff, BigTIFF's reference writer, aligns them no further (tiffcp
    // -8 puts IFDs at 36, 414, 2,038), so an 8-byte rule would find fault
    // with most BigTIFF files.
    static constexpr std::uint32_t kAlignment = 2;

    // The unsigned number in the `size` (1 to 8) bytes at `p`, in the file's order.
    constexpr std::uint64_t number(const std::uint8_t* p, std::size_t size) const {
        // The sizes of TIFF's fields each get a loop of fixed length, which
        // compiles to one load (and a byte swap for the other order).
        switch (size) {
            case 2: return fixed<2>(p);
            case 4: return fixed<4>(p);
            case 8: return fixed<8>(p);
            default: {
                std::uint64_t value = 0;
                for (std::size_t i = 0; i < size; ++i) value = value << 8 | p[bigEndian ? i : size - 1 - i];
                return value;
            }
        }
    }

    template <std::size_t N>
    constexpr std::uint64_t fixed(const std::uint8_t* p) const {
        std::uint64_t value = 0;
        if (bigEndian)
            for (std::size_t i = 0; i < N; ++i) value = value << 8 | p[i];
        else
            for (std::size_t i = N; i-- > 0;) value = value << 8 | p[i];
        return value;
    }

    bool operator==(const Layout& other) const {
        return bigEndian == other.bigEndian && bigTiff == other.bigTiff;
    }
    bool operator!=(const Layout& other) const { return !(*this == other); }
};

// The layout the library's exports read, and the only one.
constexpr Layout kClassicLittleEndian{};

// Offsets from 2^63 on lie past any file a system can hold: a BigTIFF
// offset there is a finding, and arithmetic on it never wraps.
constexpr std::uint64_t kLargestOffset = std::uint64_t{1} << 63;

// a + b, or the largest number when the sum would wrap.
inline std::uint64_t addOrMax(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
// a x b, or the largest number when the product would wrap.
inline std::uint64_t multiplyOrMax(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

struct FileHeader {
    enum class State : std::uint8_t {
        kTiff,          // a header of either order and width
        kNotTiff,       // no byte-order mark, or a version neither 42 nor 43
        kShort,         // the file ends inside the header
        kBadBigTiff,    // version 43 with an offset size other than 8, or a reserved word other than 0
        kReadFailed,
    };
    State state = State::kNotTiff;
    Layout layout;
    std::string byteOrder;           // the first two bytes as they are
    std::int32_t version = 0;        // 42 or 43 when read
    std::uint64_t firstIfdOffset = 0;
    std::string problem;             // why it is not read, in words
};

// Reads the header at the start of `source`.
FileHeader readFileHeader(ByteSource& source);

}  // namespace tool
