// Writes the small TIFF files of samples/: a scan with resolution, a
// multi-page file with a reduced image, an image with a long description,
// and a single strip that runs past the end of its file. The bytes are
// fixed, so running it again gives the same files.
//
//   taglens_make_samples DIR
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tifftest::TiffBuilder;

// Tags beyond the ones the test builder names.
enum SampleTag : std::uint16_t {
    kDocumentName = 269,
    kMake = 271,
    kModel = 272,
    kOrientation = 274,
    kSamplesPerPixel = 277,
    kPlanarConfiguration = 284,
    kResolutionUnit = 296,
    kDateTime = 306,
    kArtist = 315,
    kXmp = 700,
    kCopyright = 33432,
};

constexpr std::uint32_t kSubfileReducedImage = 1;
constexpr std::uint32_t kSubfilePage = 2;
constexpr std::uint16_t kNoCompression = 1;
constexpr std::uint16_t kBlackIsZero = 1;
constexpr std::uint16_t kRgb = 2;
constexpr std::uint16_t kTopLeft = 1;
constexpr std::uint16_t kChunky = 1;
constexpr std::uint16_t kInch = 2;
constexpr const char* kSoftware = "taglens make-samples";
constexpr const char* kDateTimeValue = "2024:05:01 10:00:00";

// Pixels of a gray image: a diagonal ramp, so a viewer shows something.
Bytes grayRamp(std::uint32_t width, std::uint32_t height) {
    Bytes pixels;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            pixels.push_back(std::uint8_t((x * 255 / width + y * 2) & 0xFF));
    return pixels;
}

Bytes rgbBands(std::uint32_t width, std::uint32_t height) {
    Bytes pixels;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            pixels.push_back(std::uint8_t(x * 255 / width));
            pixels.push_back(std::uint8_t(y * 255 / height));
            pixels.push_back(0x80);
        }
    return pixels;
}

// The image data goes after all IFDs, and each IFD's StripOffsets must
// point into it: build once to learn where the data starts (strip values
// sit in their entries, so they do not move anything), then for real.
Bytes withStrips(const std::function<TiffBuilder(const std::vector<std::uint32_t>&)>& layout,
                 const std::vector<Bytes>& strips) {
    std::vector<std::uint32_t> offsets(strips.size(), 0);
    std::uint32_t next = static_cast<std::uint32_t>(layout(offsets).build().size());
    Bytes data;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        offsets[i] = next + static_cast<std::uint32_t>(data.size());
        data = tifftest::cat({data, strips[i]});
    }
    return layout(offsets).trailer(data).build();
}

// One gray strip image's entries, in tag order up to StripOffsets.
void grayImageStart(TiffBuilder& tiff, std::uint32_t subfile, std::uint16_t width, std::uint16_t height) {
    tiff.longValue(tifftest::kNewSubfileType, subfile)
        .shortValue(tifftest::kImageWidth, width)
        .shortValue(tifftest::kImageLength, height)
        .shortValue(tifftest::kBitsPerSample, 8)
        .shortValue(tifftest::kCompression, kNoCompression)
        .shortValue(tifftest::kPhotometric, kBlackIsZero);
}

Bytes scan() {
    constexpr std::uint16_t width = 128, height = 64;
    return withStrips(
        [&](const std::vector<std::uint32_t>& strip) {
            TiffBuilder tiff;
            tiff.ifd();
            grayImageStart(tiff, 0, width, height);
            tiff.ascii(kMake, "TAGLENS")
                .ascii(kModel, "Flatbed 300")
                .longValue(tifftest::kStripOffsets, strip[0])
                .shortValue(kOrientation, kTopLeft)
                .shortValue(kSamplesPerPixel, 1)
                .shortValue(tifftest::kRowsPerStrip, height)
                .longValue(tifftest::kStripByteCounts, width * height)
                .rational(tifftest::kXResolution, 300, 1)
                .rational(tifftest::kYResolution, 300, 1)
                .shortValue(kPlanarConfiguration, kChunky)
                .shortValue(kResolutionUnit, kInch)
                .ascii(tifftest::kSoftware, kSoftware)
                .ascii(kDateTime, kDateTimeValue);
            return tiff;
        },
        {grayRamp(width, height)});
}

// Two pages at different resolutions, and a reduced image of page 1
// between them, which has no resolution of its own.
Bytes multipage() {
    constexpr std::uint16_t width = 64, height = 32, thumbWidth = 16, thumbHeight = 8;
    auto page = [&](TiffBuilder& tiff, std::uint32_t strip, std::uint16_t number, std::uint32_t dpi) {
        tiff.ifd();
        grayImageStart(tiff, kSubfilePage, width, height);
        tiff.ascii(kDocumentName, "multipage.tif")
            .longValue(tifftest::kStripOffsets, strip)
            .shortValue(kSamplesPerPixel, 1)
            .shortValue(tifftest::kRowsPerStrip, height)
            .longValue(tifftest::kStripByteCounts, width * height)
            .rational(tifftest::kXResolution, dpi, 1)
            .rational(tifftest::kYResolution, dpi, 1)
            .shortValue(kResolutionUnit, kInch)
            .shorts(tifftest::kPageNumber, {number, 2});
    };
    return withStrips(
        [&](const std::vector<std::uint32_t>& strip) {
            TiffBuilder tiff;
            page(tiff, strip[0], 0, 150);
            tiff.ifd();
            grayImageStart(tiff, kSubfileReducedImage | kSubfilePage, thumbWidth, thumbHeight);
            tiff.longValue(tifftest::kStripOffsets, strip[1])
                .shortValue(kSamplesPerPixel, 1)
                .shortValue(tifftest::kRowsPerStrip, thumbHeight)
                .longValue(tifftest::kStripByteCounts, thumbWidth * thumbHeight);
            page(tiff, strip[2], 1, 300);
            return tiff;
        },
        {grayRamp(width, height), grayRamp(thumbWidth, thumbHeight), grayRamp(width, height)});
}

// Text that runs over several lines of the library's value text, a
// non-ASCII byte (the Latin-1 copyright sign) and a small XMP packet.
Bytes description() {
    constexpr std::uint16_t width = 8, height = 8;
    const std::string text =
        "Harbour at dawn, seen from the north pier. Scanned from a 6x6 negative; "
        "dust removed by hand, no other retouching. Colours as on the contact "
        "print of 1987.";
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'></x:xmpmeta>";
    return withStrips(
        [&](const std::vector<std::uint32_t>& strip) {
            TiffBuilder tiff;
            tiff.ifd()
                .shortValue(tifftest::kImageWidth, width)
                .shortValue(tifftest::kImageLength, height)
                .shorts(tifftest::kBitsPerSample, {8, 8, 8})
                .shortValue(tifftest::kCompression, kNoCompression)
                .shortValue(tifftest::kPhotometric, kRgb)
                .ascii(tifftest::kImageDescription, text)
                .longValue(tifftest::kStripOffsets, strip[0])
                .shortValue(kSamplesPerPixel, 3)
                .shortValue(tifftest::kRowsPerStrip, height)
                .longValue(tifftest::kStripByteCounts, width * height * 3)
                .rational(tifftest::kXResolution, 72, 1)
                .rational(tifftest::kYResolution, 72, 1)
                .shortValue(kResolutionUnit, kInch)
                .ascii(tifftest::kSoftware, kSoftware)
                .ascii(kArtist, "A. Photographer")
                .bytes(kXmp, Bytes(xmp.begin(), xmp.end()))
                .ascii(kCopyright, "\xA9 1987 A. Photographer");
            return tiff;
        },
        {rgbBands(width, height)});
}

// StripByteCounts says 900 bytes (30 x 30), but the file ends 592 bytes
// into the strip, as a transfer cut short leaves it.
Bytes truncatedStrip() {
    constexpr std::uint16_t width = 30, height = 30;
    constexpr std::size_t bytesPresent = 592;
    Bytes pixels = grayRamp(width, height);
    pixels.resize(bytesPresent);
    return withStrips(
        [&](const std::vector<std::uint32_t>& strip) {
            TiffBuilder tiff;
            tiff.ifd();
            grayImageStart(tiff, 0, width, height);
            tiff.longValue(tifftest::kStripOffsets, strip[0])
                .shortValue(kSamplesPerPixel, 1)
                .shortValue(tifftest::kRowsPerStrip, height)
                .longValue(tifftest::kStripByteCounts, width * height)
                .rational(tifftest::kXResolution, 96, 1)
                .rational(tifftest::kYResolution, 96, 1)
                .shortValue(kResolutionUnit, kInch);
            return tiff;
        },
        {pixels});
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct Sample {
        const char* name;
        Bytes bytes;
    };
    const Sample samples[] = {
        {"scan.tif", scan()},
        {"multipage.tif", multipage()},
        {"description.tif", description()},
        {"truncated-strip.tif", truncatedStrip()},
    };
    for (const Sample& sample : samples) {
        if (!writeFile(dir + "/" + sample.name, sample.bytes)) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), sample.name);
            return 1;
        }
    }
    return 0;
}
