// Real files from many producers (scanners, cameras, fax software, image
// editors, fuzzers): every file lists to the end, and the size query agrees
// with what the listing shows. A missing folder fails both tests, naming it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "caller_text.h"
#include "taglens.h"
#include "tiff_builder.h"

using namespace tifftest;
namespace fs = std::filesystem;

namespace {

// The built-in folder, or the copy that a test run under Wine names in the
// environment (each program there reads a copy of its own).
fs::path samplesDir() {
    const char* copy = std::getenv("TAGLENS_SAMPLES_DIR");
    return fs::path(copy != nullptr ? copy : TAGLENS_SAMPLES_DIR);
}

struct ListingSummary {
    std::int32_t headerResult = 0;
    std::int32_t ifds = 0;
    std::int32_t entries = 0;
    std::int32_t lastWidth = 0;  // the last ImageWidth entry's value, as the size query takes it
};

// Checks use EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be
// used in a function that returns one.
ListingSummary listAll(const std::string& path) {
    ListingSummary summary;
    EXPECT_EQ(OpenTIFF(0, path.c_str()), ResultOk);
    TiffHeaderInfo header{};
    summary.headerResult = GetHeader(0, &header);
    summary.ifds = GetIFDCount(0);
    TagInfo info;
    for (std::int32_t ifd = 1; ifd <= summary.ifds; ++ifd) {
        // The entry count is not known before the first fetch, so the loop starts with 1 and takes
        // the real limit from ifdEntryCount. An IFD with no entries would therefore fail the check
        // at entry 1.
        std::int32_t entries = 1;
        for (std::int32_t entry = 1; entry <= entries; ++entry) {
            EXPECT_EQ(GetTag(0, ifd, entry, &info, &header), ResultOk) << "IFD " << ifd << " entry " << entry;
            entries = info.ifdEntryCount;
            ++summary.entries;
            EXPECT_LE(info.text().size(), 2047u);
            // Only a single SHORT or LONG gives a text that is one whole number for stoi. Later
            // IFDs overwrite earlier ones, as in the size query.
            if (info.tag == kImageWidth && (info.type == kShort || info.type == kLong) && info.count == 1)
                summary.lastWidth = std::stoi(info.text());
        }
    }
    EXPECT_EQ(CloseTIFF(0), ResultOk);
    return summary;
}

TEST(RealFiles, ListToTheEndAndAgreeWithTheSizeQuery) {
    ASSERT_TRUE(fs::is_directory(samplesDir())) << "no sample folder at " << samplesDir();
    int files = 0;
    for (const auto& item : fs::directory_iterator(samplesDir())) {
        std::string path = item.path().string();
        if (item.path().extension() == ".md") continue;
        SCOPED_TRACE(path);
        ++files;
        ListingSummary summary = listAll(path);
        std::int32_t width = -1, height = -1, x = -1, y = -1;
        std::int32_t sized = GetTIFFWidth_Height_And_Resolution(0, path.c_str(), 0xFFFFFFFF, &width, &height, &x, &y);
        if (summary.headerResult != ResultOk) {
            EXPECT_EQ(sized, ResultFailed);
            continue;
        }
        EXPECT_GE(summary.ifds, 1);
        EXPECT_EQ(sized, ResultOk);
        // The limit of 0xFFFFFFFF lets the query go through the whole chain, so both sides end on
        // the last width found; with no width, both are 0.
        EXPECT_EQ(width, summary.lastWidth);
    }
    // Without this, a folder holding no samples would pass.
    EXPECT_GT(files, 0);
}

TEST(RealFiles, LoopingChainsEnd) {
    ASSERT_TRUE(fs::is_directory(samplesDir())) << "no sample folder at " << samplesDir();
    const std::map<std::string, std::int32_t> expected = {
        {"pillow_multipage.tiff", 3},
        {"pillow_multipage_single_frame_loop.tiff", 1},
        {"pillow_multipage_multiple_frame_loop.tiff", 2},
        {"exampletiffs_shapes_tiled_multi.tif", 3},
    };
    for (const auto& [name, ifds] : expected) {
        std::string path = (samplesDir() / name).string();
        ASSERT_EQ(OpenTIFF(0, path.c_str()), ResultOk) << path;
        TiffHeaderInfo header{};
        ASSERT_EQ(GetHeader(0, &header), ResultOk);
        EXPECT_EQ(GetIFDCount(0), ifds) << name;
        CloseTIFF(0);
    }
}

}  // namespace
