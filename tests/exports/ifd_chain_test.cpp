// GetIFDCount over chains of IFDs, and GetTag's walk to the n-th IFD.
#include <gtest/gtest.h>

#include <string>

#include "listing.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

// An IFD of one ImageWidth entry (18 bytes) linking to `next`.
Bytes widthIfd(std::uint16_t width, std::uint32_t next) {
    return cat({le16(1), entryBytes(kImageWidth, kShort, 1, width), le32(next)});
}

struct ChainCase {
    const char* name;
    Bytes bytes;
    std::int32_t ifds;
};

void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }

class ChainTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ChainTest, CountsDistinctIfds) {
    Listing file(GetParam().bytes);
    EXPECT_EQ(file.ifdCount, GetParam().ifds);
}

// IFDs of widthIfd() lie at 8, 26, 44, ...
INSTANTIATE_TEST_SUITE_P(
    Chains, ChainTest,
    testing::Values(
        ChainCase{"one_ifd", cat({header(8), widthIfd(1, 0)}), 1},
        ChainCase{"three_ifds", cat({header(8), widthIfd(1, 26), widthIfd(2, 44), widthIfd(3, 0)}), 3},
        ChainCase{"loop_back_to_the_first", cat({header(8), widthIfd(1, 26), widthIfd(2, 8)}), 2},
        ChainCase{"ifd_linking_to_itself", cat({header(8), widthIfd(1, 8)}), 1},
        ChainCase{"loop_to_a_later_ifd",
                  cat({header(8), widthIfd(1, 26), widthIfd(2, 44), widthIfd(3, 62), widthIfd(4, 26)}), 4},
        ChainCase{"second_ifd_loops_on_itself", cat({header(8), widthIfd(1, 26), widthIfd(2, 26)}), 2},
        // A link past the end leads to an IFD of no entries and a zero link.
        ChainCase{"link_past_the_end", cat({header(8), widthIfd(1, 5000)}), 2},
        ChainCase{"first_offset_zero", header(0), 0},
        ChainCase{"not_accepted", cat({{'M', 'M'}, {0, 42}, {0, 0, 0, 8}, widthIfd(1, 0)}), 0}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(IfdChain, GetTagWalksToTheNthIfd) {
    Listing file(cat({header(8), widthIfd(1, 26), widthIfd(2, 44),
                      cat({le16(2), entryBytes(kImageWidth, kShort, 1, 3),
                           entryBytes(kImageLength, kShort, 1, 30), le32(0)})}));
    ASSERT_EQ(file.ifdCount, 3);
    TagInfo info;
    ASSERT_EQ(file.tag(3, 2, info), ResultOk);
    EXPECT_EQ(info.ifdOffset, 44u) << "the link through which the IFD was reached";
    EXPECT_EQ(info.ifdEntryCount, 2);
    EXPECT_EQ(info.tag, kImageLength);
    EXPECT_EQ(info.text(), "30");
    ASSERT_EQ(file.tag(2, 1, info), ResultOk);
    EXPECT_EQ(info.ifdOffset, 26u);
    EXPECT_EQ(info.text(), "2");
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    EXPECT_EQ(info.ifdOffset, 8u);
    EXPECT_EQ(file.tag(4, 1, info), ResultFailed);
}

TEST(IfdChain, ALoopedChainHasOnlyItsDistinctIfds) {
    Listing file(cat({header(8), widthIfd(1, 26), widthIfd(2, 8)}));
    ASSERT_EQ(file.ifdCount, 2);
    TagInfo info;
    EXPECT_EQ(file.tag(2, 1, info), ResultOk);
    // Even with a count that claims more, a third IFD does not exist.
    file.header.firstIfdEntryCount = 1;
    EXPECT_EQ(file.tag(3, 1, info), ResultFailed);
}

TEST(IfdChain, GetTagTrustsTheCallersHeader) {
    // IFD 1 has two entries; a caller's record claiming one places IFD 1's
    // link where entry 2 starts, so "IFD 2" is wherever that entry points.
    Bytes file = cat({header(8), le16(2), entryBytes(kImageWidth, kShort, 1, 1),
                      entryBytes(kImageLength, kLong, 1, 0), le32(0)});
    Listing listing(file);
    ASSERT_EQ(listing.ifdCount, 1);
    TagInfo info;
    EXPECT_EQ(listing.tag(1, 2, info), ResultOk);
    TiffHeaderInfo claimsNone = listing.header;
    claimsNone.firstIfdEntryCount = 0;
    EXPECT_EQ(GetTag(0, 1, 1, &info, &claimsNone), ResultFailed) << "IFD 1 then has no entries";
    TiffHeaderInfo claimsOne = listing.header;
    claimsOne.firstIfdEntryCount = 1;
    EXPECT_EQ(GetTag(0, 1, 1, &info, &claimsOne), ResultOk);
    EXPECT_EQ(GetTag(0, 1, 2, &info, &claimsOne), ResultFailed) << "entry 2 is past the claimed count";
}

}  // namespace
