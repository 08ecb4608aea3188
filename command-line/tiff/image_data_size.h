// The bytes an uncompressed strip or tile holds by its image's fields:
// rows of ImageWidth (or TileWidth) pixels, each row padded to a whole
// byte, SamplesPerPixel samples a pixel in one plane (PlanarConfiguration
// 1) or one sample a pixel in each of SamplesPerPixel planes (2), and
// RowsPerStrip rows a strip but for the last strip of each plane, which
// holds the rows left. A tile is always whole: TileLength rows of
// TileWidth pixels, padded at the image's edges. Compressed data has no
// such size. The products never wrap: a size that would pass 2^64 is
// kSizeBeyondAnyFile, more than any file can hold.
#pragma once

#include <cstdint>
#include <optional>

namespace tool {

constexpr std::uint64_t kSizeBeyondAnyFile = ~std::uint64_t{0};

struct ImageDataLayout {
    std::uint64_t width = 0;   // ImageWidth
    std::uint64_t length = 0;  // ImageLength
    std::uint64_t samplesPerPixel = 1;
    std::uint64_t bitsPerSample = 1;  // the first value, as readers take it for every sample
    bool planar = false;              // PlanarConfiguration 2: one plane a sample
    std::uint64_t rowsPerStrip = 0;   // strips: RowsPerStrip (its default 2^32 - 1 is one strip)
    std::uint64_t tileWidth = 0;      // tiles: TileWidth and TileLength; 0 for strips
    std::uint64_t tileLength = 0;
};

// Strips (or tiles) the layout has in all its planes; empty when a field
// it needs is 0.
std::optional<std::uint64_t> stripsInImage(const ImageDataLayout& layout);
std::optional<std::uint64_t> tilesInImage(const ImageDataLayout& layout);

// The rows strip `index` holds (the last of a plane the rows left); 0
// when a field it needs is 0 or there is no such strip.
std::uint64_t stripRows(const ImageDataLayout& layout, std::uint64_t index);
// The bytes strip `index` (from 0, plane after plane) needs uncompressed;
// empty when a field it needs is 0 or there is no such strip.
std::optional<std::uint64_t> stripBytesNeeded(const ImageDataLayout& layout, std::uint64_t index);
// The bytes every tile needs uncompressed; empty when a field it needs is 0.
std::optional<std::uint64_t> tileBytesNeeded(const ImageDataLayout& layout);

}  // namespace tool
