// `taglens fix` on big-endian and BigTIFF files, which the tool repairs
// itself: a single-strip image as libtiff's tiffcp writes it in each form
// (the strip, then the IFD), its StripByteCounts raised past the end of the
// file, is repaired back to tiffcp's own value: the file is then tiffcp's
// byte for byte, so only that field changed, and tiffinfo reads its strip
// whole. The undo puts the raised value back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "file_age.h"
#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;

// A 30 x 20 greyscale image of one uncompressed strip, little-endian classic.
Bytes greyImage() {
    Bytes pixels(600);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i);
    return tifftest::TiffBuilder()
        .ifd()
        .shortValue(tifftest::kImageWidth, 30)
        .shortValue(tifftest::kImageLength, 20)
        .shortValue(tifftest::kBitsPerSample, 8)
        .shortValue(tifftest::kCompression, 1)
        .shortValue(tifftest::kPhotometric, 1)
        .longValue(tifftest::kStripOffsets, 0)  // placed by tiffcp
        .shortValue(tifftest::kRowsPerStrip, 20)
        .longValue(tifftest::kStripByteCounts, 600)
        .trailer(pixels)
        .build();
}

std::uint64_t numberAt(const Bytes& file, std::size_t at, std::size_t size, bool bigEndian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{file[at + i]} << (8 * (bigEndian ? size - 1 - i : i));
    return value;
}

// Where the first IFD's StripByteCounts value lies, and its width.
std::pair<std::size_t, std::size_t> byteCountsField(const Bytes& file) {
    const bool bigEndian = file[0] == 'M';
    const bool bigTiff = numberAt(file, 2, 2, bigEndian) == 43;
    const std::size_t ifd = numberAt(file, bigTiff ? 8 : 4, bigTiff ? 8 : 4, bigEndian);
    const std::size_t count = numberAt(file, ifd, bigTiff ? 8 : 2, bigEndian);
    const std::size_t entrySize = bigTiff ? 20 : 12;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + (bigTiff ? 8 : 2) + entrySize * i;
        if (numberAt(file, entry, 2, bigEndian) != tifftest::kStripByteCounts) continue;
        const std::uint64_t type = numberAt(file, entry + 2, 2, bigEndian);
        return {entry + (bigTiff ? 12 : 8), type == 3 ? 2 : type == 4 ? 4 : 8};
    }
    return {0, 0};
}

TEST(FixEveryTiff, BigEndianAndBigTiffFilesAreRepairedInTheirOneField) {
    tifftest::TempFile source(greyImage());
    struct Form {
        const char* label;
        std::vector<std::string> options;  // tiffcp's
        std::size_t width;                  // of the field
    } forms[] = {{"big-endian", {"-B"}, 4}, {"BigTIFF", {"-8"}, 8}, {"big-endian BigTIFF", {"-B", "-8"}, 8}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.label);
        tifftest::TempFile written(Bytes{});
        std::vector<std::string> tiffcp = {TAGLENS_TIFFCP, "-c", "none"};
        tiffcp.insert(tiffcp.end(), form.options.begin(), form.options.end());
        tiffcp.insert(tiffcp.end(), {source.path(), written.path()});
        ASSERT_EQ(tooltest::runCommand(tiffcp).exitStatus, 0);
        const Bytes healthy = written.read();
        auto [at, width] = byteCountsField(healthy);
        ASSERT_EQ(width, form.width);
        ASSERT_EQ(numberAt(healthy, at, width, healthy[0] == 'M'), 600u);

        // 900 claimed, as a cut download or a wrong writer leaves it.
        Bytes cut = healthy;
        const bool bigEndian = cut[0] == 'M';
        for (std::size_t i = 0; i < width; ++i)
            cut[at + i] = static_cast<std::uint8_t>(std::uint64_t{900} >> (8 * (bigEndian ? width - 1 - i : i)));
        written.write(cut);
        tooltest::makeSettled(written.path());
        auto fix = tooltest::runTool({"fix", "--json-lines", written.path()});
        ASSERT_EQ(fix.exitStatus, 0) << fix.err;
        EXPECT_NE(fix.out.find("\"oldStripByteCounts\":900,\"newStripByteCounts\":600"), std::string::npos) << fix.out;
        EXPECT_EQ(written.read(), healthy);
        auto tiffinfo = tooltest::runCommand({TAGLENS_TIFFINFO, "-D", written.path()});
        EXPECT_EQ(tiffinfo.exitStatus, 0);
        EXPECT_EQ(tiffinfo.err, "");

        tifftest::TempFile log(Bytes(fix.out.begin(), fix.out.end()), ".jsonl");
        auto undo = tooltest::runTool({"fix", "--undo", log.path(), "--min-age", "0"});
        EXPECT_EQ(undo.exitStatus, 0) << undo.err;
        EXPECT_EQ(written.read(), cut);
    }
}

}  // namespace
