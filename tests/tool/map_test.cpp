// `taglens map` as a user runs it: the page goes to stdout or to the file
// -o names, byte for byte the same; a file that cannot be checked gets no
// page and a reason; and -o never writes over the file it maps. What the
// page shows is tested in a browser (map_browser_test.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_contents.h"
#include "hostile_files.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tifftest::TempFile;
using tifftest::TiffBuilder;
using tooltest::runTool;
using tooltest::ScratchDir;

// One IFD whose single strip of `byteCount` bytes (900 unless said) has 100
// in the file.
Bytes stripPastEnd(std::uint32_t byteCount = 900) {
    auto layout = [byteCount](std::uint32_t offset) {
        TiffBuilder tiff;
        tiff.ifd()
            .shortValue(tifftest::kImageWidth, 10)
            .shortValue(tifftest::kImageLength, 10)
            .raw(tifftest::kStripOffsets, tifftest::kLong, 1, offset)
            .raw(tifftest::kStripByteCounts, tifftest::kLong, 1, byteCount);
        return tiff;
    };
    auto offset = static_cast<std::uint32_t>(layout(0).build().size());
    return layout(offset).trailer(Bytes(100, 0x55)).build();
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

using tifftest::fileBytes;

TEST(Map, ThePageGoesToStdoutOrToTheFileNamedTheSame) {
    TempFile tiff(stripPastEnd());
    ScratchDir scratch;
    const std::string page = scratch.path() + "/page.html";

    auto toStdout = runTool({"map", tiff.path()});
    ASSERT_EQ(toStdout.exitStatus, 0) << toStdout.err;
    EXPECT_EQ(toStdout.err, "");
    EXPECT_EQ(toStdout.out.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(toStdout.out.find("data-runs-past-end"), std::string::npos);

    auto toFile = runTool({"map", tiff.path(), "-o", page});
    ASSERT_EQ(toFile.exitStatus, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err, "");
    // The file holds "\n" line ends on every platform; stdout on Windows
    // gets CRLF, which the run turns back.
    EXPECT_EQ(text(fileBytes(page)), toStdout.out);
    EXPECT_EQ(fileBytes(tiff.path()), stripPastEnd()) << "the mapped file changed";
}

// Text on the page is decoded once, as the listing's JSON reads it: UTF-8
// (two-, three- and four-byte characters) as UTF-8, Latin-1 as Latin-1,
// and a long UTF-8 value cut between characters.
TEST(Map, TextOnThePageReadsAsTheListingReadsIt) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"UTF-8", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80", "Z\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Latin-1", "caf\xE9 \xA9", "caf\xC3\xA9 \xC2\xA9"},
        {"UTF-8 cut inside a character", std::string(79, 'a') + "\xC3\xBC" + std::string(20, 'b'),
         std::string(79, 'a') + "...&quot; (102 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile tiff(TiffBuilder().ifd().ascii(tifftest::kImageDescription, c.bytes).build());
        auto run = runTool({"map", tiff.path()});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("<code>&quot;" + c.shown), std::string::npos) << c.shown;
        EXPECT_EQ(run.out.find("\xC3\x83"), std::string::npos) << "decoded twice";
    }
}

// A finding on the page says where it lies with its digits grouped, for
// people, where the check's lines keep them plain for scripts.
TEST(Map, AFindingSaysWhereItLiesInGroupedDigits) {
    TempFile tiff(stripPastEnd(90000));
    auto run = runTool({"map", tiff.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("IFD 1, StripOffsets, offset 62, 90,000 bytes: "), std::string::npos) << run.out;
}

// The page's facts count the chain's IFDs apart from the sub-IFDs, and each
// box of the chain is named by its last step ("EXIF" under "IFD 1").
TEST(Map, CountsTheChainAndTheSubIfdsAndNamesEachBox) {
    constexpr std::uint16_t kExifIfd = 34665, kGpsIfd = 34853;
    TiffBuilder layout;
    layout.ifd()
        .shortValue(tifftest::kImageWidth, 1)
        .raw(kExifIfd, tifftest::kLong, 1, 0)
        .raw(kGpsIfd, tifftest::kLong, 1, 0)
        .ifd()
        .shortValue(33434, 7)
        .ifd()
        .shortValue(0, 2);
    Bytes bytes = layout.build();
    // IFD 1's pointers lead to the two others, which the chain then leaves out.
    auto put = [&](std::uint32_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
    };
    put(layout.entryOffset(0, 1) + 8, layout.ifdOffset(1));
    put(layout.entryOffset(0, 2) + 8, layout.ifdOffset(2));
    put(layout.ifdOffset(0) + 2 + 3 * 12, 0);
    put(layout.ifdOffset(1) + 2 + 12, 0);
    TempFile tiff(bytes);
    auto run = runTool({"map", tiff.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find(" &middot; 1 IFD in the chain, 2 sub-IFDs &middot; "), std::string::npos) << run.out;
    for (const char* box : {">IFD 1</text>", ">EXIF</text>", ">GPS</text>"})
        EXPECT_NE(run.out.find(box), std::string::npos) << box;
}

struct Refusal {
    const char* label;
    std::vector<std::string> args;
    int exitStatus;
    std::string errorHas;
};

TEST(Map, RefusesWithAReasonAndWritesNothingOverTheFile) {
    ScratchDir scratch;
    TempFile tiff(stripPastEnd());
    TempFile notTiff(Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    const std::filesystem::path tiffPath(tiff.path());
    const std::string sameFileOtherSpelling =
        (tiffPath.parent_path() / "." / tiffPath.filename()).string();
    const std::string page = scratch.path() + "/page.html";
    const Refusal refusals[] = {
        {"-o names the file", {"map", tiff.path(), "-o", tiff.path()}, 1, "-o names the file itself"},
        {"-o names the file another way", {"map", tiff.path(), "-o", sameFileOtherSpelling}, 1,
         "-o names the file itself"},
        {"not a TIFF", {"map", notTiff.path(), "-o", page}, 1, "not a TIFF file"},
        {"missing file", {"map", scratch.path() + "/missing.tif", "-o", page}, 1, "cannot open"},
        {"a folder that is not there", {"map", tiff.path(), "-o", scratch.path() + "/no/page.html"}, 1,
         "cannot write"},
        {"no file", {"map"}, 2, "FILE is required"},
        {"two files", {"map", tiff.path(), notTiff.path()}, 2, ""},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        auto run = runTool(refusal.args);
        EXPECT_EQ(run.exitStatus, refusal.exitStatus);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(refusal.errorHas), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(page)) << "a page was written";
        EXPECT_EQ(fileBytes(tiff.path()), stripPastEnd()) << "the mapped file changed";
    }
}

// The page holds at most 5,000 rows of entries and 5 MB: 300 IFDs that
// share one table of 65,535 entries would give 200 tables of 1,000 rows,
// some 30 MB; the rows stop at the bound, and the page counts what it left
// out (195,000 entries of the 195 tables after the first 5) and still ends
// whole.
TEST(Map, ThePageStopsItsTablesAtItsBound) {
    TempFile shared(tifftest::hostile::sharedEntryTable(300));
    auto run = runTool({"map", shared.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_LE(run.out.size(), 5'000'000u);
    EXPECT_NE(run.out.find("<p class=\"note\" id=\"page-bound\">195,000 entries of 195 tables are left out: a "
                           "page holds at most 5,000 rows of entries and 5,000,000 bytes."),
              std::string::npos);
    EXPECT_EQ(run.out.substr(run.out.size() - 8), "</html>\n");
}

}  // namespace
