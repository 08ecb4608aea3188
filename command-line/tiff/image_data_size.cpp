// Sizes in 64 bits that stop at kSizeBeyondAnyFile instead of wrapping.
#include "tiff/image_data_size.h"

#include <algorithm>

namespace tool {
namespace {

// Counts the strips or tiles of an image and the bytes one of them needs, from the layout's fields
// alone. The counting functions refuse a layout with a zero in a field they use, and the size
// functions ask them first, so no quotient here divides by 0. A size grows from pixels to samples
// to bits, is rounded up to whole bytes a row, and is then multiplied by the rows.
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > kSizeBeyondAnyFile / a) return kSizeBeyondAnyFile;
    return a * b;
}

// The remainder is tested apart because a + b - 1 could wrap for a large `a`; `b` must not be 0.
std::uint64_t roundedUpQuotient(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// The bytes of one row of `pixels`, padded to a whole byte.
std::uint64_t rowBytes(const ImageDataLayout& layout, std::uint64_t pixels) {
    const std::uint64_t samples = layout.planar ? 1 : layout.samplesPerPixel;
    const std::uint64_t bits = times(times(pixels, samples), layout.bitsPerSample);
    // A size already at the limit is passed on as it is: divided by 8 it would become 2^61 and
    // look like a real size. Otherwise 10 pixels of 3 one-bit samples are 30 bits, so 4 bytes.
    return bits == kSizeBeyondAnyFile ? bits : roundedUpQuotient(bits, 8);
}

std::uint64_t planes(const ImageDataLayout& layout) { return layout.planar ? layout.samplesPerPixel : 1; }

bool usable(const ImageDataLayout& layout) {
    return layout.width != 0 && layout.length != 0 && layout.samplesPerPixel != 0 && layout.bitsPerSample != 0;
}

}  // namespace

std::optional<std::uint64_t> stripsInImage(const ImageDataLayout& layout) {
    if (!usable(layout) || layout.rowsPerStrip == 0) return std::nullopt;
    return times(roundedUpQuotient(layout.length, layout.rowsPerStrip), planes(layout));
}

std::optional<std::uint64_t> tilesInImage(const ImageDataLayout& layout) {
    if (!usable(layout) || layout.tileWidth == 0 || layout.tileLength == 0) return std::nullopt;
    return times(times(roundedUpQuotient(layout.width, layout.tileWidth),
                       roundedUpQuotient(layout.length, layout.tileLength)),
                 planes(layout));
}

std::uint64_t stripRows(const ImageDataLayout& layout, std::uint64_t index) {
    std::optional<std::uint64_t> strips = stripsInImage(layout);
    if (!strips || index >= *strips) return 0;
    const std::uint64_t perPlane = roundedUpQuotient(layout.length, layout.rowsPerStrip);
    // Strips are numbered plane after plane, so the remainder gives the place within the plane.
    // With 100 rows, 30 a strip and 3 planes, a plane has 4 strips; strip 7 is the fourth of the
    // second plane, starts at row 90 and holds 10 rows.
    const std::uint64_t firstRow = (index % perPlane) * layout.rowsPerStrip;  // below length: no wrap
    return std::min(layout.rowsPerStrip, layout.length - firstRow);
}

std::optional<std::uint64_t> stripBytesNeeded(const ImageDataLayout& layout, std::uint64_t index) {
    const std::uint64_t rows = stripRows(layout, index);
    if (rows == 0) return std::nullopt;
    return times(rowBytes(layout, layout.width), rows);
}

std::optional<std::uint64_t> tileBytesNeeded(const ImageDataLayout& layout) {
    if (!tilesInImage(layout)) return std::nullopt;
    return times(rowBytes(layout, layout.tileWidth), layout.tileLength);
}

}  // namespace tool
