// GetHeader over the header bytes, and the open/close life cycle.
#include <gtest/gtest.h>

#include <string>

#include "listing.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

// Checks what the exports read from the first bytes of a file and how they depend on one another.
// The table of cases feeds one parameterized test, which opens each byte string through Listing
// and compares the filled record. The life cycle tests call the exports directly: the calls pass
// no file handle, so they all act on one open file, and a tag can be fetched only after OpenTIFF
// and GetIFDCount have succeeded for that file.
struct HeaderCase {
    const char* name;
    Bytes bytes;
    std::int32_t result;
    std::string byteOrder;  // the record's two bytes
    std::int32_t version;
    std::uint32_t firstIfdOffset;
    std::int32_t firstIfdEntryCount;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failure
// messages.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, FillsTheRecord) {
    const HeaderCase& c = GetParam();
    Listing file(c.bytes);
    ASSERT_EQ(file.openResult, ResultOk);
    EXPECT_EQ(file.headerResult, c.result);
    EXPECT_EQ(std::string(file.header.byteOrder, 2), c.byteOrder);
    // The field has room for four characters; the two after the byte order mark must be zero.
    EXPECT_EQ(file.header.byteOrder[2], 0);
    EXPECT_EQ(file.header.byteOrder[3], 0);
    EXPECT_EQ(file.header.version, c.version);
    EXPECT_EQ(file.header.firstIfdOffset, c.firstIfdOffset);
    EXPECT_EQ(file.header.firstIfdEntryCount, c.firstIfdEntryCount);
}

const Bytes kII = {'I', 'I'};
const Bytes kMM = {'M', 'M'};

// The version is the low byte of a little-endian field, taken as signed: le16(0x012A) is stored as
// 2A 01 and gives 42, 0xFF gives -1, and the big-endian 00 2A gives 0. When the header is refused,
// the first IFD offset and entry count stay 0. In "seven_bytes" the missing top byte of the offset
// reads as 0, so 8 survives; in "entry_count_cut_by_the_end" the lone byte 5 likewise gives a
// count of 5.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderTest,
    testing::Values(
        HeaderCase{"accepted", cat({header(8), le16(12)}), ResultOk, "II", 42, 8, 12},
        HeaderCase{"big_endian_reads_version_0", cat({kMM, {0x00, 0x2A}, {0, 0, 0, 8}, le16(12)}),
                   ResultNotTiff, "MM", 0, 0, 0},
        HeaderCase{"only_the_version_low_byte_counts", cat({kII, le16(0x012A), le32(8), le16(3)}), ResultOk,
                   "II", 42, 8, 3},
        HeaderCase{"mixed_byte_order", cat({{'I', 'M'}, le16(42), le32(8), le16(3)}), ResultWrongByteOrder,
                   "IM", 42, 0, 0},
        HeaderCase{"version_byte_is_signed", cat({kII, le16(0xFF), le32(8)}), ResultNotTiff, "II", -1, 0, 0},
        // A first IFD offset of 0: the entry count is read at offset 0 ("II").
        HeaderCase{"first_offset_zero", header(0), ResultOk, "II", 42, 0, 0x4949},
        // Bytes that are not there read as 0.
        HeaderCase{"empty_file", {}, ResultNotTiff, std::string(2, '\0'), 0, 0, 0},
        HeaderCase{"one_byte", {'I'}, ResultNotTiff, std::string("I\0", 2), 0, 0, 0},
        HeaderCase{"seven_bytes", cat({kII, le16(42), {8, 0, 0}}), ResultOk, "II", 42, 8, 0},
        HeaderCase{"first_ifd_past_the_end", header(4000), ResultOk, "II", 42, 4000, 0},
        HeaderCase{"entry_count_cut_by_the_end", cat({header(8), {5}}), ResultOk, "II", 42, 8, 5}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(Lifecycle, ExportsWithoutAnOpenFileFail) {
    // The result is not checked, since this call only makes sure that no file is open when the
    // test starts.
    CloseTIFF(0);
    // Values no failing call would write by itself, so a partly filled record would show.
    TiffHeaderInfo record{{'x', 'x', 'x', 'x'}, 7, 7, 7};
    EXPECT_EQ(GetHeader(0, &record), ResultFailed);
    EXPECT_EQ(record.version, 7) << "the record stays untouched";
    EXPECT_EQ(record.firstIfdOffset, 7u);
    EXPECT_EQ(CloseTIFF(0), ResultFailed);
    EXPECT_EQ(GetIFDCount(0), 0);
}

TEST(Lifecycle, AFailedOpenLeavesNoFile) {
    EXPECT_EQ(OpenTIFF(0, "/nonexistent/taglens/file.tif"), ResultFailed);
    EXPECT_EQ(GetIFDCount(0), 0);
    TiffHeaderInfo header{};
    TagInfo info;
    EXPECT_EQ(GetTag(0, 1, 1, &info, &header), ResultFailed);
    EXPECT_EQ(CloseTIFF(0), ResultFailed);
}

TEST(Lifecycle, GetTagWaitsForGetIFDCount) {
    TempFile file(TiffBuilder().ifd().shortValue(kImageWidth, 640).build());
    ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
    TiffHeaderInfo header{};
    ASSERT_EQ(GetHeader(0, &header), ResultOk);
    TagInfo info;
    // The header is already read here, so the failure comes from the missing IFD count alone; the
    // same call succeeds once GetIFDCount has run.
    EXPECT_EQ(GetTag(0, 1, 1, &info, &header), ResultFailed);
    EXPECT_EQ(GetIFDCount(0), 1);
    EXPECT_EQ(GetTag(0, 1, 1, &info, &header), ResultOk);
    EXPECT_EQ(CloseTIFF(0), ResultOk);
    EXPECT_EQ(CloseTIFF(0), ResultFailed) << "the file is closed once";
}

TEST(Lifecycle, ReopeningStartsAfresh) {
    TempFile first(TiffBuilder().ifd().shortValue(kImageWidth, 640).ifd().shortValue(kImageWidth, 160).build());
    TempFile second(TiffBuilder().ifd().shortValue(kImageWidth, 320).build());
    TiffHeaderInfo header{};
    ASSERT_EQ(OpenTIFF(0, first.path()), ResultOk);
    ASSERT_EQ(GetHeader(0, &header), ResultOk);
    ASSERT_EQ(GetIFDCount(0), 2);
    // Opening another file while one is open closes the first and resets the count.
    ASSERT_EQ(OpenTIFF(0, second.path()), ResultOk);
    TagInfo info;
    // The count of 2 from the first file must not carry over, so the tag is refused until the IFDs
    // of the second file are counted.
    EXPECT_EQ(GetTag(0, 1, 1, &info, &header), ResultFailed);
    ASSERT_EQ(GetHeader(0, &header), ResultOk);
    ASSERT_EQ(GetIFDCount(0), 1);
    ASSERT_EQ(GetTag(0, 1, 1, &info, &header), ResultOk);
    // The first file holds 640 and 160, so 320 can come only from the second.
    EXPECT_EQ(info.text(), "320");
    EXPECT_EQ(CloseTIFF(0), ResultOk);
}

TEST(Lifecycle, ReservedIsIgnored) {
    TempFile file(TiffBuilder().ifd().shortValue(kImageWidth, 640).rational(kXResolution, 300, 1).build());
    // The cast is needed because 0x80000000 does not fit a signed 32-bit integer as a literal; it
    // gives the smallest value, next to the largest, 0x7FFFFFFF.
    for (std::int32_t reserved : {0, 1, -1, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)}) {
        SCOPED_TRACE(reserved);
        ASSERT_EQ(OpenTIFF(reserved, file.path()), ResultOk);
        TiffHeaderInfo header{};
        EXPECT_EQ(GetHeader(reserved, &header), ResultOk);
        EXPECT_EQ(GetIFDCount(reserved), 1);
        TagInfo info;
        EXPECT_EQ(GetTag(reserved, 1, 2, &info, &header), ResultOk);
        EXPECT_EQ(info.text(), "300/1");
        EXPECT_EQ(CloseTIFF(reserved), ResultOk);
        std::int32_t w = 0, h = 0, x = 0, y = 0;
        EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(reserved, file.path(), 1, &w, &h, &x, &y), ResultOk);
        EXPECT_EQ(w, 640);
        // The file has no StripByteCounts entry, so there is nothing to repair and the call
        // reports success.
        EXPECT_EQ(FixStripByteCounts(reserved, file.path(), 1000), ResultOk);
    }
}

}  // namespace
