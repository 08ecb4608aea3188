// The field readers and writer over a real file: little-endian values,
// bytes that are not there, and the position the library keeps itself.
#include <gtest/gtest.h>

#include "frame/library_state.h"
#include "reader/fields.h"
#include "reader/image_facts.h"
#include "reader/tiff_format.h"
#include "reader/value_text.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace taglens;
using tifftest::Bytes;
using tifftest::TempFile;

namespace {

// Runs the field readers and writer over a temporary file opened in the global libraryState, then
// checks fact capture and decimal formatting, which need no file. A fixture test calls open()
// first. The read and write calls take no offset: they work at the stream's current position and
// move it, so the order of seeks, reads and writes decides each result. TearDown closes the stream
// so that the next test can open its own.
class FieldsTest : public testing::Test {
protected:
    void open(const Bytes& bytes, OpenMode mode = OpenMode::Read) {
        file_ = std::make_unique<TempFile>(bytes);
        ASSERT_TRUE(libraryState.file.open(file_->path(), mode));
    }
    void TearDown() override {
        // A test may have closed the file itself to look at its bytes, so only an open one is
        // closed here. The fixture still owns the TempFile at this point.
        if (libraryState.file.isOpen()) libraryState.file.close();
    }
    std::unique_ptr<TempFile> file_;
};

TEST_F(FieldsTest, ReadsLittleEndian) {
    open({0x08, 0x01, 0x00, 0x00, 0x34, 0x12});
    // The lowest byte comes first: 0x08 + 0x01 * 256 = 264.
    EXPECT_EQ(readU32(), 264u);
    EXPECT_EQ(readU16(), 0x1234u);
    EXPECT_EQ(libraryState.file.position(), 6u);
}

TEST_F(FieldsTest, BytesPastTheEndReadAsZeroAndStayPut) {
    open({0x11, 0x22});
    libraryState.file.seek(1);
    EXPECT_EQ(readU32(), 0x22u) << "one byte there, three not";
    // The position moves only over bytes that exist: from 1 to 2, not to 5.
    EXPECT_EQ(libraryState.file.position(), 2u);
    // Four bytes were asked for and one was there, which leaves 3.
    EXPECT_EQ(libraryState.file.missingBytes(), 3u);
    libraryState.file.seek(0xFFFFFFFF);
    EXPECT_EQ(readU16(), 0u);
    EXPECT_EQ(libraryState.file.position(), 0xFFFFFFFFu);
    libraryState.file.seekRelative(3);
    // 0xFFFFFFFF + 3 is 0x100000002, and its low 32 bits are 2.
    EXPECT_EQ(libraryState.file.position(), 2u) << "relative seeks wrap at 32 bits";
    EXPECT_FALSE(libraryState.file.readFailed()) << "the end of the file is no failure";
}

TEST_F(FieldsTest, ReadsAcrossBlocks) {
    Bytes bytes(3 * FileStream::kBlockSize, 0);
    // The value straddles a boundary, with its two low bytes ending the first block and its two
    // high bytes starting the second, so one readU32 has to join two blocks.
    bytes[FileStream::kBlockSize - 2] = 0x78;
    bytes[FileStream::kBlockSize - 1] = 0x56;
    bytes[FileStream::kBlockSize] = 0x34;
    bytes[FileStream::kBlockSize + 1] = 0x12;
    open(bytes);
    libraryState.file.seek(FileStream::kBlockSize - 2);
    EXPECT_EQ(readU32(), 0x12345678u);
}

TEST_F(FieldsTest, WritesLittleEndianAndReadsItBack) {
    open(Bytes(8, 0xEE), OpenMode::Update);
    libraryState.file.seek(2);
    EXPECT_EQ(readU32(), 0xEEEEEEEEu) << "the block is cached before the write";
    // The read moved the position to 6, so it is set back before the write, and again before the
    // value is read back.
    libraryState.file.seek(2);
    ASSERT_TRUE(writeU32(264));
    libraryState.file.seek(2);
    EXPECT_EQ(readU32(), 264u);
    libraryState.file.close();
    // The 0xEE bytes on both sides show that the write touched offsets 2 to 5 and nothing else.
    EXPECT_EQ(file_->read(), (Bytes{0xEE, 0xEE, 0x08, 0x01, 0x00, 0x00, 0xEE, 0xEE}));
}

TEST_F(FieldsTest, WritingNeedsUpdateMode) {
    open(Bytes(8, 0));
    EXPECT_FALSE(writeU32(1));
}

// Each case feeds one entry to captureFact and compares all six facts, so a value stored in the
// wrong field fails as well as a missing one.
TEST(ImageFacts, CapturesSixTags) {
    struct Case {
        std::uint32_t tag, type;
        std::int32_t count;
        std::uint32_t value, numerator;
        ImageFacts expected;
    };
    // Tells a 16-bit read from a 32-bit one: a SHORT strip offset keeps 8, a LONG one keeps 65544.
    // The width keeps the whole value even when its type is SHORT.
    const std::uint32_t highAndLow = 0x00010008;  // 1 in the high half, 8 in the low
    for (const Case& c : {
             Case{kTagStripOffsets, kTypeShort, 1, highAndLow, 0, {0, 0, 8, 0, 0, 0}},
             Case{kTagStripOffsets, kTypeLong, 1, highAndLow, 0, {0, 0, highAndLow, 0, 0, 0}},
             Case{kTagStripByteCounts, kTypeShort, 1, highAndLow, 0, {0, 0, 0, 8, 0, 0}},
             Case{kTagImageWidth, kTypeShort, 1, highAndLow, 0, {highAndLow, 0, 0, 0, 0, 0}},
             Case{kTagImageLength, kTypeLong, 1, 480, 0, {0, 480, 0, 0, 0, 0}},
             Case{kTagXResolution, kTypeRational, 1, 400, 300, {0, 0, 0, 0, 300, 0}},
             Case{kTagYResolution, kTypeRational, 1, 400, 72, {0, 0, 0, 0, 0, 72}},
             Case{kTagXResolution, kTypeShort, 1, highAndLow, 0, {0, 0, 0, 0, 8, 0}},
             Case{kTagXResolution, kTypeShort, 2, highAndLow, 0, {0, 0, 0, 0, 0, 0}},
             Case{kTagXResolution, kTypeAscii, 1, highAndLow, 0, {0, 0, 0, 0, 0, 0}},
             Case{259, kTypeShort, 1, 5, 0, {0, 0, 0, 0, 0, 0}},  // Compression
             Case{262, kTypeShort, 1, 2, 0, {0, 0, 0, 0, 0, 0}},  // PhotometricInterpretation
         }) {
        // The facts are global, so one left by the previous case would show up in this one.
        libraryState.imageFacts = ImageFacts{};
        captureFact(CurrentEntry{c.tag, c.type, c.count, c.value}, c.numerator);
        const ImageFacts& f = libraryState.imageFacts;
        EXPECT_EQ(f.width, c.expected.width) << "tag " << c.tag;
        EXPECT_EQ(f.height, c.expected.height) << "tag " << c.tag;
        EXPECT_EQ(f.stripOffset, c.expected.stripOffset) << "tag " << c.tag;
        EXPECT_EQ(f.stripByteCount, c.expected.stripByteCount) << "tag " << c.tag;
        EXPECT_EQ(f.xResolution, c.expected.xResolution) << "tag " << c.tag << " type " << c.type;
        EXPECT_EQ(f.yResolution, c.expected.yResolution) << "tag " << c.tag;
    }
}

TEST(ValueText, FormatsDecimals) {
    // Exactly fits "-2147483648", 11 characters with no terminator. The formatter's return value
    // marks where the text ends.
    char digits[11];
    struct Case {
        std::int32_t value;
        const char* text;
    };
    // The last case has no positive counterpart in 32 bits, so a formatter that simply negated it
    // would overflow.
    for (Case c : {Case{0, "0"}, Case{-1, "-1"}, Case{2147483647, "2147483647"},
                   Case{static_cast<std::int32_t>(0x80000000), "-2147483648"}}) {
        EXPECT_EQ(std::string(digits, formatSigned(c.value, digits)), c.text);
    }
    EXPECT_EQ(std::string(digits, formatUnsigned(0xFFFFFFFF, digits)), "4294967295");
}

}  // namespace
