// How GetTag renders each type of value as text, and where it says the
// values lie (dataOffset).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "listing.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

std::string repeat(char c, std::size_t n) { return std::string(n, c); }
// Cycles through the alphabet rather than repeating one letter, so a character lost, doubled or
// moved at a line break changes the text and fails the comparison.
std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}
// Both ends are included: range(1, 39) holds 39 values. `to` must be below 0xFFFFFFFF, or i <= to
// would hold for every i.
std::vector<std::uint32_t> range(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = from; i <= to; ++i) v.push_back(i);
    return v;
}
// Writes the values unsigned and without line breaks, so a case that expects several lines joins
// each line separately and puts "\r" between them.
std::string joined(const std::vector<std::uint32_t>& values) {
    std::string s;
    for (auto v : values) s += (s.empty() ? "" : ",") + std::to_string(v);
    return s;
}

struct TextCase {
    const char* name;
    // Must add exactly one entry to the IFD the test has already begun, because the test reads the
    // value field at a fixed place.
    std::function<void(TiffBuilder&)> entry;  // the IFD's single entry
    std::string text;
    // The count GetTag must report, which is not always the one stored: undefined_type stores 100
    // and type_zero 5, and both expect 0. It is signed, so a stored 0x80000000 comes back
    // negative.
    std::int32_t count;
    bool outOfLine;  // dataOffset is the value field, else 0
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a case
// would show as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ValueTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ValueTextTest, RendersTheValue) {
    const TextCase& c = GetParam();
    TiffBuilder builder;
    builder.ifd();
    c.entry(builder);
    Bytes bytes = builder.build();
    Listing file(bytes);
    // Stops here if the IFD was not found, since the checks below would then compare a record that
    // was never filled.
    ASSERT_EQ(file.ifdCount, 1);
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    EXPECT_EQ(info.text(), c.text);
    EXPECT_EQ(info.count, c.count);
    // The single entry starts at 10; its value field at 18.
    std::uint32_t valueField = bytes[18] | bytes[19] << 8 | bytes[20] << 16 | std::uint32_t(bytes[21]) << 24;
    // ASCII "ABC" takes 4 bytes with its NUL and sits in the field, so 0 is expected; "ABCD" takes
    // 5, so the field holds an offset and that offset is expected. An UNDEFINED entry expects 0
    // even though its field holds 4000.
    EXPECT_EQ(info.dataOffset, c.outOfLine ? valueField : 0u);
}

// Both give a 60-byte ASCII value: k59 with the NUL that ascii() adds, k60 without one. Only k60
// has 60 characters to show, so only its text ends in "\r".
const std::string k60 = letters(60), k59 = letters(59);

// The field is read little-endian: SHORTs 0,3 give 3 * 65536 = 196608, and bytes 1,2,3,4 give
// 0x04030201 = 67305985. In lists "\r" takes the place of a comma: 1 to 23 is 37 digits and 22
// commas, 59 characters, and ten five-digit values are 50 + 9, also 59. ASCII text loses no
// character to a break: of 129 letters, 60 and 59 fill two lines and 10 remain.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueTextTest,
    testing::Values(
        TextCase{"short_single", [](TiffBuilder& b) { b.shortValue(kImageWidth, 300); }, "300", 1, false},
        TextCase{"short_list", [](TiffBuilder& b) { b.shorts(kBitsPerSample, {8, 8, 8}); }, "8,8,8", 3, true},
        // Values that fit in the field render the whole field as one number.
        TextCase{"short_pair_is_one_number", [](TiffBuilder& b) { b.shorts(kPageNumber, {0, 3}); }, "196608", 2,
                 false},
        TextCase{"byte_quad_is_one_number", [](TiffBuilder& b) { b.bytes(kBitsPerSample, {1, 2, 3, 4}); },
                 "67305985", 4, false},
        // The Windows README's examples: PageNumber 0,1 and BYTE 255,1,2,3.
        TextCase{"page_number_0_1", [](TiffBuilder& b) { b.shorts(kPageNumber, {0, 1}); }, "65536", 2, false},
        TextCase{"byte_quad_with_255_first", [](TiffBuilder& b) { b.bytes(kBitsPerSample, {255, 1, 2, 3}); },
                 "50463231", 4, false},
        TextCase{"byte_list", [](TiffBuilder& b) { b.bytes(kBitsPerSample, {1, 2, 3, 4, 5, 255}); },
                 "1,2,3,4,5,255", 6, true},
        TextCase{"long_is_signed", [](TiffBuilder& b) { b.longValue(kStripOffsets, 0xFFFFFFFF); }, "-1", 1,
                 false},
        TextCase{"long_list_is_signed", [](TiffBuilder& b) { b.longs(kStripOffsets, {7, 0x80000000}); },
                 "7,-2147483648", 2, true},
        TextCase{"long_count_zero_renders_the_field", [](TiffBuilder& b) { b.raw(kStripOffsets, kLong, 0, 42); },
                 "42", 0, false},
        TextCase{"long_list_breaks_after_59_columns", [](TiffBuilder& b) { b.longs(kStripOffsets, range(1, 39)); },
                 joined(range(1, 23)) + "\r" + joined(range(24, 39)), 39, true},
        TextCase{"five_digit_lines_of_ten",
                 [](TiffBuilder& b) { b.longs(kStripOffsets, range(10000, 10024)); },
                 joined(range(10000, 10009)) + "\r" + joined(range(10010, 10019)) + "\r" +
                     joined(range(10020, 10024)),
                 25, true},
        TextCase{"rational", [](TiffBuilder& b) { b.rational(kXResolution, 300, 1); }, "300/1", 1, true},
        TextCase{"rational_is_unsigned", [](TiffBuilder& b) { b.rational(kXResolution, 0xFFFFFFFF, 2); },
                 "4294967295/2", 1, true},
        TextCase{"only_the_first_rational",
                 [](TiffBuilder& b) { b.outOfLine(kXResolution, kRational, 2, cat({le32(1), le32(2), le32(3), le32(4)})); },
                 "1/2", 2, true},
        TextCase{"ascii_in_the_field", [](TiffBuilder& b) { b.ascii(kSoftware, "AB"); }, "AB", 3, false},
        TextCase{"ascii_four_bytes_in_the_field", [](TiffBuilder& b) { b.ascii(kSoftware, "ABC"); }, "ABC", 4,
                 false},
        TextCase{"ascii_five_bytes_out_of_line", [](TiffBuilder& b) { b.ascii(kSoftware, "ABCD"); }, "ABCD", 5,
                 true},
        TextCase{"ascii_count_zero", [](TiffBuilder& b) { b.raw(kSoftware, kAscii, 0, 0x41414141); }, "", 0,
                 false},
        TextCase{"ascii_negative_count", [](TiffBuilder& b) { b.raw(kSoftware, kAscii, 0x80000000, 0x41414141); },
                 "", static_cast<std::int32_t>(0x80000000), false},
        // 129 characters and a NUL: lines of 60 and 59, and all of it.
        TextCase{"ascii_lines_keep_every_byte",
                 [](TiffBuilder& b) { b.ascii(kImageDescription, letters(129)); },
                 letters(129).substr(0, 60) + "\r" + letters(129).substr(60, 59) + "\r" + letters(129).substr(119),
                 130, true},
        TextCase{"ascii_sixty_with_nul", [](TiffBuilder& b) { b.ascii(kImageDescription, k59); }, k59, 60, true},
        TextCase{"ascii_sixty_without_nul",
                 [](TiffBuilder& b) { b.outOfLine(kImageDescription, kAscii, 60, bytesOf(k60)); }, k60 + "\r", 60,
                 true},
        TextCase{"undefined_type", [](TiffBuilder& b) { b.raw(0x8773, kUndefined, 100, 4000); }, "", 0, false},
        TextCase{"type_zero", [](TiffBuilder& b) { b.raw(kSoftware, 0, 5, 4000); }, "", 0, false}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The cast turns std::count's signed result into the unsigned type the tests compare with.
std::size_t countOf(const std::string& s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

TEST(ValueText, LongAsciiFillsTheBufferAndStops) {
    Listing file(TiffBuilder().ifd().ascii(kImageDescription, repeat('x', 5000)).build());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    EXPECT_EQ(info.text().size(), 2047u);
    // The first line takes 60 characters and "\r", 61 in all; the next 33 take 59 and "\r", 60
    // each. That makes 61 + 1980 = 2041 with 34 breaks, and 6 more characters reach 2047.
    EXPECT_EQ(countOf(info.text(), '\r'), 34u);
    EXPECT_EQ(info.text().substr(0, 61), repeat('x', 60) + "\r");
}

TEST(ValueText, ListStopsOnceTheTextReaches2030) {
    // One-digit values: lines of 30 values (59 characters and "\r"), and the
    // list stops inside line 34 once the text holds 2030 characters or more.
    Listing file(TiffBuilder().ifd().bytes(kBitsPerSample, Bytes(3000, 7)).build());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    // 33 full lines are 1980 characters. 25 more values with their commas bring the text to 2029,
    // still under 2030, so a 26th is added and it ends at 2031.
    EXPECT_EQ(info.text().size(), 2031u);
    EXPECT_EQ(countOf(info.text(), '\r'), 33u);
}

TEST(ValueText, ListNeverPassesTheBuffer) {
    // Eleven-character values: every line of five values fills 60 positions;
    // the 35th line's first value would pass 2047, so the list ends before it.
    Listing file(TiffBuilder().ifd().longs(kStripOffsets, std::vector<std::uint32_t>(1000, 0x80000000)).build());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    std::string line = "-2147483648,-2147483648,-2147483648,-2147483648,-2147483648\r";
    std::string expected;
    // 34 lines of 60 make 2040, and another 11 characters would make 2051. Four values into the
    // last line the text holds 2027 characters, below the 2030 of the test before, so the fifth
    // value and the closing "\r" still go in.
    for (int i = 0; i < 34; ++i) expected += line;
    EXPECT_EQ(info.text(), expected);
}

TEST(ValueText, AnEntryOfAnotherTypeClearsTheText) {
    // The entry before leaves text behind; the UNDEFINED one does not show it,
    // and the entry after it decodes from the right place.
    Listing file(TiffBuilder()
                     .ifd()
                     .ascii(kSoftware, "scanner")
                     .raw(0x8773, kUndefined, 100, 4000)
                     .shortValue(kImageWidth, 640)
                     .build());
    // One record serves all three calls on purpose: with a fresh one for each entry, text left
    // over from "scanner" could not show up.
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    EXPECT_EQ(info.text(), "scanner");
    ASSERT_EQ(file.tag(1, 2, info), ResultOk);
    EXPECT_EQ(info.text(), "");
    // Tag and type are still reported for an entry whose value is not rendered, so a caller can
    // tell it from an empty string.
    EXPECT_EQ(info.tag, 0x8773);
    EXPECT_EQ(info.type, kUndefined);
    ASSERT_EQ(file.tag(1, 3, info), ResultOk);
    EXPECT_EQ(info.text(), "640");
}

TEST(ValueText, ValuesPastTheEndReadAsZero) {
    Listing file(TiffBuilder()
                     .ifd()
                     .raw(kBitsPerSample, kShort, 3, 9000)
                     .raw(kXResolution, kRational, 1, 9000)
                     .raw(kSoftware, kAscii, 10, 9000)
                     .build());
    TagInfo info;
    ASSERT_EQ(file.tag(1, 1, info), ResultOk);
    EXPECT_EQ(info.text(), "0,0,0");
    // The offset is reported as stored, although the file ends long before 9000.
    EXPECT_EQ(info.dataOffset, 9000u);
    ASSERT_EQ(file.tag(1, 2, info), ResultOk);
    // Numerator and denominator both read as 0; the text is the fraction itself, so nothing is
    // divided.
    EXPECT_EQ(info.text(), "0/0");
    ASSERT_EQ(file.tag(1, 3, info), ResultOk);
    // The first of the ten bytes reads as 0, which ends the string at once.
    EXPECT_EQ(info.text(), "");
}

}  // namespace
