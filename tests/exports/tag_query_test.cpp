// GetTag's numbering of IFDs and entries, its record, and what it leaves
// alone when it fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "listing.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

// These tests build small TIFF files in memory, open them through Listing and check what each tag
// call returns and stores. Most start from this fixture: IFD 1 has four entries, the last a
// rational stored outside its value field, and IFD 2 has one. A TagInfo is often reused across
// calls, so what one call leaves behind becomes part of the next check. The later tests change the
// open file, or run a stand-alone export on it, between two tag calls.
Bytes twoIfds() {
    return TiffBuilder()
        .ifd()
        .shortValue(kImageWidth, 640)
        .shortValue(kImageLength, 480)
        .longValue(kStripOffsets, 8)
        .rational(kXResolution, 300, 1)
        .ifd()
        .shortValue(kImageWidth, 160)
        .build();
}

TEST(TagQuery, NumbersIfdsAndEntriesFromOne) {
    Listing file(twoIfds());
    ASSERT_EQ(file.ifdCount, 2);
    struct Case {
        std::int32_t ifd, entry, result;
    };
    // The cases sit on both sides of each limit: IFD 1 takes entries 1 to 4 and IFD 2 only entry
    // 1, while zero and negative numbers fail for both arguments.
    for (Case c : {Case{1, 1, ResultOk}, Case{1, 4, ResultOk}, Case{1, 5, ResultFailed}, Case{1, 0, ResultFailed},
                   Case{1, -1, ResultFailed}, Case{2, 1, ResultOk}, Case{2, 2, ResultFailed},
                   Case{0, 1, ResultFailed}, Case{3, 1, ResultFailed}, Case{-1, 1, ResultFailed}}) {
        TagInfo info;
        EXPECT_EQ(file.tag(c.ifd, c.entry, info), c.result) << "IFD " << c.ifd << " entry " << c.entry;
    }
}

TEST(TagQuery, FillsTheRecord) {
    // The builder is kept in a variable because ifdOffset is asked of it after the build.
    TiffBuilder builder;
    builder.ifd().shortValue(kImageWidth, 640).shortValue(kImageLength, 480).longValue(kStripOffsets, 8).rational(
        kXResolution, 300, 1);
    Listing file(builder.build());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 3, info), ResultOk);
    // The first IFD follows the 8-byte header directly.
    EXPECT_EQ(info.ifdOffset, 8u);
    EXPECT_EQ(info.ifdEntryCount, 4);
    EXPECT_EQ(info.tag, kStripOffsets);
    EXPECT_EQ(info.type, kLong);
    EXPECT_EQ(info.count, 1);
    EXPECT_EQ(info.dataOffset, 0u);
    EXPECT_EQ(info.text(), "8");
    ASSERT_EQ(file.tag(1, 4, info), ResultOk);
    EXPECT_EQ(info.type, kRational);
    // The sum skips the 2-byte count, four 12-byte entries and the 4-byte link to the next IFD: 8
    // + 2 + 48 + 4 = 62.
    EXPECT_EQ(info.dataOffset, builder.ifdOffset(0) + 2 + 4 * 12 + 4) << "the rational follows the IFD";
    EXPECT_EQ(info.text(), "300/1");
}

TEST(TagQuery, AFailedCallLeavesTheRecordAlone) {
    Listing file(twoIfds());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    // The copy keeps only the TiffTagInfo base, text pointer included. Comparing its bytes shows
    // the pointer is unchanged, and reading the text afterwards shows the string behind it is too.
    TiffTagInfo before = info;
    for (std::int32_t entry : {0, 5}) {
        EXPECT_EQ(file.tag(1, entry, info), ResultFailed);
        EXPECT_EQ(std::memcmp(&before, static_cast<TiffTagInfo*>(&info), sizeof before), 0);
        EXPECT_EQ(info.text(), "640");
    }
}

TEST(TagQuery, ReplacesTheCallersText) {
    Listing file(twoIfds());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 4, info), ResultOk);  // from no string at all
    EXPECT_EQ(info.text(), "300/1");
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);  // a longer string gets shorter
    EXPECT_EQ(info.text(), "640");
    ASSERT_EQ(file.tag(1, 4, info), ResultOk);  // and grows again
    EXPECT_EQ(info.text(), "300/1");
}

TEST(TagQuery, StandAloneExportsCloseTheListedFile) {
    Listing file(twoIfds());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    std::int32_t w, h, x, y;
    ASSERT_EQ(GetTIFFWidth_Height_And_Resolution(0, file.file.path(), 1, &w, &h, &x, &y), ResultOk);
    EXPECT_EQ(file.tag(1, 1, info), ResultFailed);
    EXPECT_EQ(CloseTIFF(0), ResultFailed) << "no file is open any more";

    // A second listing is needed because the size query has already closed the first one's file.
    Listing again(twoIfds());
    ASSERT_EQ(again.tag(1, 1, info), ResultOk);
    ASSERT_EQ(FixStripByteCounts(0, again.file.path(), 100000), ResultOk);
    EXPECT_EQ(again.tag(1, 1, info), ResultFailed);
}

TEST(TagQuery, SeesTheFileAsItIsAtEachCall) {
    // Another program may write the file between calls: nothing read before
    // is reused.
    Bytes original = TiffBuilder().ifd().shortValue(kImageWidth, 640).ascii(kSoftware, "first version").build();
    Listing file(original);
    TagInfo info;
    ASSERT_EQ(file.tag(1, 2, info), ResultOk);
    EXPECT_EQ(info.text(), "first version");
    Bytes edited = original;
    edited[18] = 0x81;  // ImageWidth's value field: 640 (0x280) becomes 641
    // The text and its NUL are the file's last 14 bytes, so this overwrites "first" with a word of
    // the same length and moves nothing.
    std::memcpy(&edited[edited.size() - 14], "other", 5);
    file.file.write(edited);
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    EXPECT_EQ(info.text(), "641");
    ASSERT_EQ(file.tag(1, 2, info), ResultOk);
    EXPECT_EQ(info.text(), "other version");
    // A file cut short between calls reads as zeros past its new end.
    file.file.write(Bytes(original.begin(), original.begin() + 22));
    // The 22 bytes kept are the header, the entry count and the first entry. The count still says
    // 2, so entry 2 is in range and the call succeeds.
    ASSERT_EQ(file.tag(1, 2, info), ResultOk);
    EXPECT_EQ(info.tag, 0);
    EXPECT_EQ(info.text(), "");
}

}  // namespace
