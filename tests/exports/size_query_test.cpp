// GetTIFFWidth_Height_And_Resolution: what it reports, from which IFDs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "taglens.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

// Runs the size query on files built in memory and compares all four outputs at once. Outputs
// start from a marker value, which separates three outcomes: a refused file leaves the marker, an
// accepted file without the entry gives 0, and a found entry gives its value. The table covers
// limits, loops and value forms; the tests after it cover a missing path, state left from an
// earlier call and the cap on entries.
struct Size {
    std::int32_t width, height, xResolution, yResolution;
    bool operator==(const Size& o) const {
        return width == o.width && height == o.height && xResolution == o.xResolution && yResolution == o.yResolution;
    }
};
// Lets GoogleTest print readable sizes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Size& s) {
    return out << s.width << "x" << s.height << " @ " << s.xResolution << "/" << s.yResolution;
}

// Differs from 0, which the query writes for a missing entry, and from every value the test files
// hold.
const Size kUntouched{-7, -7, -7, -7};

std::int32_t query(const char* path, std::uint32_t ifdLimit, Size& size) {
    return GetTIFFWidth_Height_And_Resolution(0, path, ifdLimit, &size.width, &size.height, &size.xResolution,
                                              &size.yResolution);
}

// Adds an IFD to the caller's builder and returns that same builder, so calls can be chained but
// the builder must outlive them. The Y resolution is 300/2, yet the cases expect 300: the query
// reports the numerator and does not divide.
TiffBuilder& scan(TiffBuilder& b) {
    return b.ifd()
        .shortValue(kImageWidth, 640)
        .shortValue(kImageLength, 480)
        .rational(kXResolution, 300, 1)
        .rational(kYResolution, 300, 2);
}

// The file is a function, so its bytes are built when the test runs and each case can set up its
// own builder.
struct SizeCase {
    const char* name;
    std::function<Bytes()> file;
    std::uint32_t ifdLimit;
    std::int32_t result;
    Size size;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class SizeQueryTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeQueryTest, Reports) {
    const SizeCase& c = GetParam();
    TempFile file(c.file());
    Size size = kUntouched;
    EXPECT_EQ(query(file.path(), c.ifdLimit, size), c.result);
    EXPECT_EQ(size, c.size);
}

// The second IFD has a size but no resolution. With a limit of 2 the query therefore gives 160x120
// and keeps the 300s from the first IFD.
Bytes withReducedImage() {
    TiffBuilder b;
    scan(b).ifd().longValue(kNewSubfileType, 1).shortValue(kImageWidth, 160).shortValue(kImageLength, 120);
    return b.build();
}

// IFD 1 (width 640) links to IFD 2 (width 160), which links back to IFD 1.
Bytes loopingChain() {
    // An IFD with one entry takes 2 + 12 + 4 = 18 bytes, so the first lies at 8 and the second at
    // 26.
    auto ifd = [](std::uint16_t width, std::uint32_t next) {
        return cat({le16(1), entryBytes(kImageWidth, kShort, 1, width), le32(next)});
    };
    return cat({header(8), ifd(640, 26), ifd(160, 8)});
}

INSTANTIATE_TEST_SUITE_P(
    Files, SizeQueryTest,
    testing::Values(
        SizeCase{"scan", [] { TiffBuilder b; return scan(b).build(); }, 1, ResultOk, {640, 480, 300, 300}},
        SizeCase{"stops_at_the_last_ifd", [] { TiffBuilder b; return scan(b).build(); }, 5, ResultOk,
                 {640, 480, 300, 300}},
        SizeCase{"later_ifds_overwrite", withReducedImage, 2, ResultOk, {160, 120, 300, 300}},
        SizeCase{"limit_one_reads_one", withReducedImage, 1, ResultOk, {640, 480, 300, 300}},
        SizeCase{"limit_zero_reads_none", withReducedImage, 0, ResultOk, {0, 0, 0, 0}},
        SizeCase{"a_loop_is_read_once", loopingChain, 0xFFFFFFFF, ResultOk, {160, 0, 0, 0}},
        SizeCase{"first_offset_zero", [] { return header(0); }, 1, ResultOk, {0, 0, 0, 0}},
        SizeCase{"short_width_takes_the_whole_field",
                 [] { return TiffBuilder().ifd().raw(kImageWidth, kShort, 1, 0x00010008).build(); }, 1, ResultOk,
                 {0x00010008, 0, 0, 0}},
        SizeCase{"resolution_as_short_or_long",
                 [] {
                     // A resolution held as SHORT uses only the low half of the field: 0x00010048
                     // gives 0x48 = 72. The width differs, as 0x00010008 is reported whole.
                     return TiffBuilder().ifd().raw(kXResolution, kShort, 1, 0x00010048).longValue(kYResolution, 96).build();
                 },
                 1, ResultOk, {0, 0, 72, 96}},
        SizeCase{"resolution_of_other_forms_is_ignored",
                 [] {
                     // Neither form counts: the X resolution has two values and the Y resolution
                     // is text.
                     return TiffBuilder().ifd().shorts(kXResolution, {72, 1}).ascii(kYResolution, "300").build();
                 },
                 1, ResultOk, {0, 0, 0, 0}},
        SizeCase{"big_endian",
                 [] { return cat({{'M', 'M'}, {0, 42}, {0, 0, 0, 8}, le16(0), le32(0)}); }, 1, ResultFailed,
                 kUntouched},
        SizeCase{"not_a_tiff", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, 1, ResultFailed, kUntouched},
        SizeCase{"empty_file", [] { return Bytes{}; }, 1, ResultFailed, kUntouched}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(SizeQuery, AMissingPathFails) {
    Size size = kUntouched;
    EXPECT_EQ(query("/nonexistent/taglens/file.tif", 1, size), ResultFailed);
    EXPECT_EQ(size, kUntouched);
}

TEST(SizeQuery, NothingCarriesOverFromTheFileBefore) {
    TempFile wide(TiffBuilder().ifd().shortValue(kImageWidth, 640).shortValue(kImageLength, 480).build());
    TempFile bare(TiffBuilder().ifd().shortValue(kCompression, 1).build());
    Size size = kUntouched;
    ASSERT_EQ(query(wide.path(), 1, size), ResultOk);
    ASSERT_EQ(query(bare.path(), 1, size), ResultOk);
    // The same struct held 640x480 from the first query, so the zeros show that the second call
    // wrote all four outputs.
    EXPECT_EQ(size, (Size{0, 0, 0, 0}));
}

TEST(SizeQuery, RefusesMoreThan2To26EntriesInOneCall) {
    // 1025 IFDs, 4 bytes apart, each claiming 65,535 entries (the tables
    // overlap): 67,173,375 entries in all, just past 2^26. Each IFD's link
    // lies 2 + 12 * 65,535 bytes after it and names the next IFD.
    const std::uint32_t ifds = 1025, first = 8, spacing = 4, linkDistance = 2 + 12 * 65535;
    Bytes file = header(first);
    // Filling with 0xFF makes each IFD's two count bytes read as 65,535. The links begin far
    // behind the last count, so writing them leaves the counts intact.
    file.resize(first + linkDistance + spacing * ifds + 4, 0xFF);
    // Links are four bytes and the IFDs are four apart, so the links lie back to back without
    // overlapping. The last one is 0 and ends the chain.
    for (std::uint32_t i = 0; i < ifds; ++i) {
        std::uint32_t next = i + 1 < ifds ? first + spacing * (i + 1) : 0;
        Bytes link = le32(next);
        std::copy(link.begin(), link.end(), file.begin() + first + spacing * i + linkDistance);
    }
    TempFile crafted(file);
    Size size = kUntouched;
    // 1025 is the smallest number that goes over: 1024 * 65,535 is 67,107,840, still below 2^26 =
    // 67,108,864.
    EXPECT_EQ(query(crafted.path(), 0xFFFFFFFF, size), ResultFailed);
    EXPECT_EQ(size, kUntouched);
    // The limit applies before the cap is reached, as two IFDs claim only 131,070 entries.
    EXPECT_EQ(query(crafted.path(), 2, size), ResultOk) << "two of those IFDs stay within it";
}

}  // namespace
