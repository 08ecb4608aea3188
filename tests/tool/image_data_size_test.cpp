// The bytes an uncompressed strip or tile needs, as a table of layouts:
// rows padded to whole bytes, the last strip of each plane shorter, planes
// of one sample, whole tiles at the edges, and sizes past 2^64 that stop
// there instead of wrapping.
#include <gtest/gtest.h>

#include <optional>

#include "tiff/image_data_size.h"

namespace {

using tool::ImageDataLayout;
using tool::kSizeBeyondAnyFile;

// Larger than any length below except the overflow case's equal one, so strip 0 holds all the
// rows: 300 * 200 = 60000 bytes for the first case.
constexpr std::uint64_t kOneStrip = 0xFFFFFFFF;  // RowsPerStrip's default

ImageDataLayout stripLayout(std::uint64_t width, std::uint64_t length, std::uint64_t rows, std::uint64_t samples = 1,
                       std::uint64_t bits = 8, bool planar = false) {
    ImageDataLayout layout;
    layout.width = width;
    layout.length = length;
    layout.rowsPerStrip = rows;
    layout.samplesPerPixel = samples;
    layout.bitsPerSample = bits;
    layout.planar = planar;
    return layout;
}

// An empty `needed` means the layout or index has no size at all, which is distinct from a size of
// 0.
struct StripCase {
    const char* label;
    ImageDataLayout layout;
    std::uint64_t index;
    std::optional<std::uint64_t> needed;
};

TEST(ImageDataSize, Strips) {
    // 200 rows in strips of 16 make 12 full strips (192 rows) and a 13th of 8, so index 12 is the
    // last in a plane. Planar RGB has 3 * 13 = 39 strips, numbered on through the planes: 13
    // starts the second and 38 ends the third. Padding is per row, not per strip: 9 one-bit pixels
    // take 2 bytes, and 3 RGB pixels of 4 bits are 36 bits, so 5 bytes.
    const StripCase cases[] = {
        {"8-bit grey, one strip", stripLayout(300, 200, kOneStrip), 0, 60000},
        {"RGB, strips of 16 rows", stripLayout(300, 200, 16, 3), 0, 300 * 3 * 16},
        {"the last strip holds the rows left", stripLayout(300, 200, 16, 3), 12, 300 * 3 * 8},
        {"no 13th strip", stripLayout(300, 200, 16, 3), 13, std::nullopt},
        {"1-bit rows padded to a byte", stripLayout(9, 4, kOneStrip, 1, 1), 0, 2 * 4},
        {"4-bit RGB rows padded to a byte", stripLayout(3, 2, 2, 3, 4), 0, 5 * 2},
        {"16-bit samples", stripLayout(10, 10, 10, 1, 16), 0, 200},
        {"planar: one sample a row", stripLayout(300, 200, 16, 3, 8, true), 0, 300 * 16},
        {"planar: the last strip of the first plane", stripLayout(300, 200, 16, 3, 8, true), 12, 300 * 8},
        {"planar: the first strip of the second plane", stripLayout(300, 200, 16, 3, 8, true), 13, 300 * 16},
        {"planar: the last strip of the last plane", stripLayout(300, 200, 16, 3, 8, true), 38, 300 * 8},
        {"planar: no 40th strip", stripLayout(300, 200, 16, 3, 8, true), 39, std::nullopt},
        {"ImageWidth flipped to 3,573,547,308", stripLayout(3573547308u, 200, kOneStrip), 0, 3573547308ull * 200},
        {"sizes past 2^64 stop there", stripLayout(0xFFFFFFFF, 0xFFFFFFFF, kOneStrip, 0xFFFF, 0xFFFF), 0,
         kSizeBeyondAnyFile},
        {"width 0", stripLayout(0, 200, kOneStrip), 0, std::nullopt},
        {"RowsPerStrip 0", stripLayout(300, 200, 0), 0, std::nullopt},
        {"BitsPerSample 0", stripLayout(300, 200, kOneStrip, 1, 0), 0, std::nullopt},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(tool::stripBytesNeeded(c.layout, c.index), c.needed);
    }
}

TEST(ImageDataSize, Tiles) {
    // RowsPerStrip is 0, which leaves a strip without a size, yet the tile functions must still
    // answer.
    ImageDataLayout tiles = stripLayout(300, 200, 0, 3);
    tiles.tileWidth = 64;
    tiles.tileLength = 32;
    EXPECT_EQ(tool::tileBytesNeeded(tiles), 64u * 3 * 32);  // whole at the edges too
    // Partial tiles count: 300 / 64 rounds up to 5 across, 200 / 32 to 7 down.
    EXPECT_EQ(tool::tilesInImage(tiles), 5u * 7);
    // Separate planes cut each tile to one sample a pixel and triple the number of tiles, from 35
    // to 105.
    tiles.planar = true;
    EXPECT_EQ(tool::tileBytesNeeded(tiles), 64u * 32);
    EXPECT_EQ(tool::tilesInImage(tiles), 5u * 7 * 3);
    // One zero dimension is enough to leave no size, though the width is still 64.
    tiles.tileLength = 0;
    EXPECT_EQ(tool::tileBytesNeeded(tiles), std::nullopt);
}

}  // namespace
