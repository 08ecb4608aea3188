// The length of the BSTR that GetTag hands over, as callers that read a
// BSTR by its length prefix (Visual Basic, VBA, .NET's AnsiBStr) see it.
//
// SysReAllocString takes the 8-bit text as 16-bit characters and stops at
// the first 16-bit zero: the length is the offset of the first two NUL
// bytes at an even offset among the positions the value filled (an ASCII
// value's bytes past a NUL in it and an inserted "\r" among them) and the
// NULs after them. So a text without a NUL inside has its length rounded up
// to even, and an ASCII value with a NUL inside can run on past it.
// The Windows README (packaging/README.txt.in) states these lengths.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "listing.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

using namespace std::string_literals;

// The BSTR itself (TagInfo's text() reads it up to its NUL).
BSTR bstrOf(const TagInfo& info) { return info.TiffTagInfo::text; }
// Its bytes, as many as the length prefix says.
std::string seenBytes(const TagInfo& info) {
    return std::string(reinterpret_cast<const char*>(bstrOf(info)), SysStringByteLen(bstrOf(info)));
}

struct LengthCase {
    const char* name;
    std::function<void(TiffBuilder&)> entry;  // the IFD's single entry
    std::string seen;                         // the BSTR's bytes by its length prefix
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class BstrLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(BstrLengthTest, LengthPrefixEndsAtTheFirstNulPairAtAnEvenOffset) {
    const LengthCase& c = GetParam();
    TiffBuilder builder;
    builder.ifd();
    c.entry(builder);
    Listing file(builder.build());
    ASSERT_EQ(file.ifdCount, 1);
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    ASSERT_NE(bstrOf(info), nullptr);
    EXPECT_EQ(seenBytes(info), c.seen);
    EXPECT_EQ(SysStringLen(bstrOf(info)), c.seen.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BstrLengthTest,
    testing::Values(
        LengthCase{"EvenAscii", [](TiffBuilder& b) { b.ascii(kSoftware, "ABCD"); }, "ABCD"},
        LengthCase{"OddAscii", [](TiffBuilder& b) { b.ascii(kSoftware, "ABC"); }, "ABC\0"s},
        LengthCase{"OddNumber", [](TiffBuilder& b) { b.shortValue(kImageWidth, 160); }, "160\0"s},
        LengthCase{"EvenNumber", [](TiffBuilder& b) { b.shortValue(kImageWidth, 1600); }, "1600"},
        LengthCase{"EmptyText", [](TiffBuilder& b) { b.raw(kSoftware, kUndefined, 4, 0x41414141); }, ""},
        // "AB", NUL, "CD", NUL: the 16-bit units are "AB", NUL+"C", "D"+NUL.
        LengthCase{"NulInsideRunsOn",
                   [](TiffBuilder& b) { b.outOfLine(kImageDescription, kAscii, 6, bytesOf("AB\0CD\0"s)); },
                   "AB\0CD\0"s},
        // Two NULs at an even offset end the string there.
        LengthCase{"NulPairInsideEndsIt",
                   [](TiffBuilder& b) { b.outOfLine(kImageDescription, kAscii, 7, bytesOf("AB\0\0CD\0"s)); },
                   "AB"},
        // 59 letters and a NUL, count 60: all 60 bytes are copied and the
        // line break after the 60th position follows the NUL; the string
        // runs on over the NUL and the "\r" to the NUL after them.
        LengthCase{"LineBreakAfterTheNul",
                   [](TiffBuilder& b) {
                       b.outOfLine(kImageDescription, kAscii, 60, bytesOf(std::string(59, 'x') + '\0'));
                   },
                   std::string(59, 'x') + "\0\r\0"s}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// The longest text, 2047 characters, comes with a NUL: 2048 bytes.
TEST(BstrLength, LongestTextIs2048Bytes) {
    Listing file(TiffBuilder().ifd().ascii(kImageDescription, std::string(5000, 'x')).build());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    ASSERT_EQ(info.text().size(), 2047u);
    EXPECT_EQ(seenBytes(info), info.text() + '\0');
}

}  // namespace
