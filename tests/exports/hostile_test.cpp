// Hostile inputs: files built to make a trusting reader loop, read past the
// end, overflow a count or wrap a 32-bit offset. Every one of them goes
// through every export in one loop (export_driver.h states the rules);
// the cases after it pin what the library answers where that answer is the
// point: the crafted many-IFD file ends, a file that shrinks while open,
// a read-only file and a directory given as the path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "export_driver.h"
#include "hostile_files.h"
#include "listing.h"
#include "temp_file.h"

using namespace tifftest;

namespace {

class HostileInput : public testing::TestWithParam<HostileRecipe> {};

// The scratch files in a folder of this process's own: the suite may run in
// two programs at once (under Wine, the DLL built and the one in the zip).
TEST_P(HostileInput, EveryExportEndsWithAStatusAndWritesOnlyTheRepair) {
    TempDir scratch("hostile");
    ExportDriver driver(scratch.path(), GetParam().failureClass + "-" + GetParam().name);
    const Bytes bytes = GetParam().build();
    EXPECT_EQ(driver.drive(bytes.data(), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(ByFailureClass, HostileInput, testing::ValuesIn(hostileRecipes()),
                         [](const testing::TestParamInfo<HostileRecipe>& info) {
                             std::string name = info.param.failureClass + "_" + info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

struct SizeQuery {
    std::int32_t result, width, height, xResolution, yResolution;
};
constexpr std::int32_t kUnset = -7;

SizeQuery sizeQuery(const TempFile& file, std::uint32_t ifdLimit) {
    SizeQuery q{0, kUnset, kUnset, kUnset, kUnset};
    q.result = GetTIFFWidth_Height_And_Resolution(0, file.path(), ifdLimit, &q.width, &q.height, &q.xResolution,
                                                  &q.yResolution);
    return q;
}

// 1025 IFDs of 65,535 entries each hold more than 2^26 entries in all.
TEST(HostileInput, TheSharedTableOfThousandsOfIfdsEnds) {
    constexpr std::uint32_t kIfds = 1025;
    const Bytes bytes = hostile::sharedEntryTable(kIfds);
    TempFile file(bytes);
    {
        Listing listing(bytes);
        EXPECT_EQ(listing.header.firstIfdEntryCount, 65535);
        EXPECT_EQ(listing.ifdCount, static_cast<std::int32_t>(kIfds));
        TagInfo info;
        ASSERT_EQ(listing.tag(kIfds, 65535, info), ResultOk);
        EXPECT_EQ(info.ifdOffset, hostile::kFirstIfd + 12 * (kIfds - 1));
    }
    SizeQuery one = sizeQuery(file, 1);
    EXPECT_EQ(one.result, ResultOk) << "one IFD is 65,535 entries";
    SizeQuery all = sizeQuery(file, 0xFFFFFFFF);
    EXPECT_EQ(all.result, ResultFailed) << "the IFDs hold more than 2^26 entries";
    EXPECT_EQ(all.width, kUnset);
    EXPECT_EQ(FixStripByteCounts(0, file.path(), 10), ResultOk) << "no StripByteCounts entry";
    EXPECT_EQ(file.read(), bytes);
}

// The second IFD's count is the high half of the first entry's value
// field; the size query reads each of the three IFDs once.
TEST(HostileInput, OverlappingIfdsAreEachReadOnce) {
    const Bytes bytes = hostile::overlappingIfds();
    Listing listing(bytes);
    ASSERT_EQ(listing.ifdCount, 3);
    TagInfo info;
    ASSERT_EQ(listing.tag(2, 1, info), ResultOk);
    EXPECT_EQ(info.ifdOffset, 20u);
    EXPECT_EQ(info.ifdEntryCount, 3);
    EXPECT_EQ(info.tag, kImageLength) << "the first IFD's second entry";
    ASSERT_EQ(listing.tag(3, 1, info), ResultOk);
    EXPECT_EQ(info.tag, kXResolution);

    SizeQuery q = sizeQuery(listing.file, 0xFFFFFFFF);
    EXPECT_EQ(q.result, ResultOk);
    EXPECT_EQ(q.width, (3 << 16) | 640) << "a LONG width takes the whole field";
    EXPECT_EQ(q.height, (3 << 16) | 480);
    EXPECT_EQ(q.xResolution, 300);
}

// Bytes past the end read as 0, and a position at 0xFFFFFFFF does not wrap
// to the header: every value there reads as zeros.
TEST(HostileInput, ValuesPastTheEndReadAsZero) {
    struct Case {
        std::uint16_t type;
        std::uint32_t count, valueOffset;
        const char* text;
    };
    const Case cases[] = {
        {kAscii, 0x7FFFFFFF, 0xFFFFFFFF, ""},
        {kRational, 1, 0xFFFFFFFC, "0/0"},
        {kRational, 0x7FFFFFFF, 0x7FFFFFFF, "0/0"},
        {kShort, 4, 0xFFFFFFFE, "0,0,0,0"},
        {kByte, 5, 0x00100000, "0,0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at " + hostile::hex(c.valueOffset));
        Listing listing(hostile::oneEntry(kImageDescription, c.type, c.count, c.valueOffset));
        TagInfo info;
        ASSERT_EQ(listing.tag(1, 1, info), ResultOk);
        EXPECT_EQ(info.text(), c.text);
        EXPECT_EQ(info.dataOffset, c.valueOffset);
    }
}

// A count of 0x7FFFFFFF over values in the file: the text stops at 2047
// characters (the file's 64 'A's, then what lies past its end).
TEST(HostileInput, HugeCountsStopAtTheTextCapacity) {
    for (std::uint16_t type : {kByte, kAscii, kShort, kLong}) {
        SCOPED_TRACE("type " + std::to_string(type));
        Listing listing(hostile::oneEntry(kImageDescription, type, 0x7FFFFFFF, hostile::kFirstIfd + 18));
        TagInfo info;
        ASSERT_EQ(listing.tag(1, 1, info), ResultOk);
        EXPECT_EQ(info.count, 0x7FFFFFFF);
        EXPECT_LE(info.text().size(), 2047u);
        EXPECT_GE(info.text().size(), 64u);
    }
}

TEST(HostileInput, AFileThatShrinksWhileOpen) {
    const Bytes bytes = TiffBuilder().ifd().shortValue(kImageWidth, 640).ifd().shortValue(kImageWidth, 160).build();
    Listing listing(bytes);
    ASSERT_EQ(listing.ifdCount, 2);
    listing.file.write(header(hostile::kFirstIfd));  // 8 bytes: the IFDs are gone
    TagInfo info;
    EXPECT_EQ(listing.tag(2, 1, info), ResultFailed) << "the link to IFD 2 now reads 0";
    ASSERT_EQ(listing.tag(1, 1, info), ResultOk) << "the caller's header still claims one entry";
    EXPECT_EQ(info.tag, 0) << "its bytes are not there";
    EXPECT_EQ(info.text(), "");
    listing.file.write({});
    EXPECT_EQ(listing.tag(1, 1, info), ResultOk);
    EXPECT_EQ(CloseTIFF(0), ResultOk);
}

TEST(HostileInput, AReadOnlyFileIsNotRepaired) {
    const Bytes bytes = hostile::singleStrip(8, 900);
    TempFile file(bytes);
    std::filesystem::permissions(file.path(), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                  std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    if (std::ofstream(file.path(), std::ios::binary | std::ios::in | std::ios::out))
        GTEST_SKIP() << "this user may write read-only files (root); hostile_paths_test runs the case as an "
                        "unprivileged user";
    EXPECT_EQ(FixStripByteCounts(0, file.path(), 100), ResultFailed);
    EXPECT_EQ(file.read(), bytes);
}

TEST(HostileInput, ADirectoryIsNotAFile) {
    TempDir directory("not-a-file");
    const std::string& folder = directory.path();
    EXPECT_EQ(OpenTIFF(0, folder.c_str()), ResultFailed);
    EXPECT_EQ(GetIFDCount(0), 0);
    std::int32_t out[4] = {kUnset, kUnset, kUnset, kUnset};
    EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, folder.c_str(), 1, &out[0], &out[1], &out[2], &out[3]),
              ResultFailed);
    EXPECT_EQ(out[0], kUnset);
    EXPECT_EQ(FixStripByteCounts(0, folder.c_str(), 0), ResultFailed);
}

}  // namespace
