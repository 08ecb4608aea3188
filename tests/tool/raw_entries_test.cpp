// The raw entry reader: IFDs and values as the bytes stand, bounded by the
// file whatever it claims; and against GetTag over every file of the test
// data, on every field both read. The file source under it gives what the
// same bytes in memory give, through its kept head and its window.
#include <gtest/gtest.h>

#include "tiff/file_byte_source.h"
#include "exports/listing.h"
#include "tiff/entry_values.h"
#include "tiff/file_layout.h"
#include "tiff/raw_entries.h"
#include "tiff/value_text.h"
#include "temp_file.h"
#include "test_data_files.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tifftest::cat;
using tifftest::entryBytes;
using tifftest::le16;
using tifftest::le32;

tool::RawIfd readIfd(const Bytes& bytes, std::uint64_t offset, std::uint32_t maxEntries = 0xFFFF) {
    tool::MemoryByteSource source(bytes);
    return tool::readRawIfd(source, tool::kClassicLittleEndian, offset, maxEntries);
}

const Bytes kTwoEntries = cat({tifftest::header(8), le16(2), entryBytes(256, 3, 1, 640), entryBytes(270, 2, 6, 38),
                               le32(0), Bytes{'h', 'e', 'l', 'l', 'o', 0}});

struct IfdCase {
    const char* label;
    Bytes file;
    std::uint32_t maxEntries;
    std::size_t entries, cut, notRead;
    bool cutEntry, linkWhole;
    std::uint32_t link;
};

TEST(RawEntries, ReadsWhatTheIfdHoldsAndNoMore) {
    const IfdCase cases[] = {
        {"two entries and a link", kTwoEntries, 0xFFFF, 2, 0, 0, false, true, 0},
        {"cut inside the second entry", Bytes(kTwoEntries.begin(), kTwoEntries.begin() + 28), 0xFFFF, 1, 1, 0, true,
         false, 0},
        {"cut inside the link", Bytes(kTwoEntries.begin(), kTwoEntries.begin() + 36), 0xFFFF, 2, 0, 0, false, false, 0},
        {"65,535 entries claimed, none there", cat({tifftest::header(8), le16(0xFFFF)}), 0xFFFF, 0, 0xFFFF, 0, false,
         false, 0},
        {"a cap of one entry", kTwoEntries, 1, 1, 0, 1, false, true, 0},
        {"an IFD past the end", kTwoEntries, 0xFFFF, 0, 0, 0, false, false, 0},
    };
    for (const IfdCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::uint64_t offset = std::string(c.label) == "an IFD past the end" ? 5000 : 8;
        tool::RawIfd ifd = readIfd(c.file, offset, c.maxEntries);
        EXPECT_EQ(ifd.entries.size(), c.entries);
        EXPECT_EQ(ifd.entriesCut, c.cut);
        EXPECT_EQ(ifd.entriesNotRead, c.notRead);
        EXPECT_EQ(ifd.cutEntry.has_value(), c.cutEntry);
        EXPECT_EQ(ifd.linkWhole, c.linkWhole);
        EXPECT_EQ(ifd.link, c.link);
    }
    // The cut entry's missing bytes read 0: tag 270 and type 2 are there.
    tool::RawIfd cut = readIfd(Bytes(kTwoEntries.begin(), kTwoEntries.begin() + 28), 8);
    ASSERT_TRUE(cut.cutEntry);
    EXPECT_EQ(cut.cutEntry->tag, 270);
    EXPECT_EQ(cut.cutEntry->type, 2);
    EXPECT_EQ(cut.cutEntry->count, 6u);  // its low two bytes are there
    EXPECT_EQ(cut.cutEntry->valueField, 0u);
}

struct ValueCase {
    const char* label;
    Bytes entry;  // the 12 bytes, placed at offset 10 of a 60-byte file
    std::size_t limit;
    bool knownType, inField, complete;
    std::uint64_t length;
    Bytes bytes;
};

TEST(RawEntries, ReadsAValueOfEveryTypeFromTheFieldOrTheFile) {
    // The file: 10 bytes, the entry, then bytes 22.. counting up.
    auto fileWith = [](const Bytes& entry) {
        Bytes file = cat({Bytes(10, 0), entry});
        for (std::uint8_t b = 22; file.size() < 60; ++b) file.push_back(b);
        return file;
    };
    const ValueCase cases[] = {
        {"SHORT x 2 in the field", entryBytes(297, 3, 2, 0x00020001), 100, true, true, true, 4, {1, 0, 2, 0}},
        {"BYTE x 3 in the field", entryBytes(1, 1, 3, 0x00030201), 100, true, true, true, 3, {1, 2, 3}},
        {"UNDEFINED x 5 at 24", entryBytes(34675, 7, 5, 24), 100, true, false, true, 5, {24, 25, 26, 27, 28}},
        {"DOUBLE at 40", entryBytes(33550, 12, 1, 40), 100, true, false, true, 8, {40, 41, 42, 43, 44, 45, 46, 47}},
        {"SRATIONAL at 24", entryBytes(1, 10, 1, 24), 100, true, false, true, 8, {24, 25, 26, 27, 28, 29, 30, 31}},
        {"IFD pointers x 2 at 52",
         entryBytes(330, 13, 2, 52),
         100,
         true,
         false,
         true,
         8,
         {52, 53, 54, 55, 56, 57, 58, 59}},
        {"running past the end", entryBytes(270, 2, 10, 56), 100, true, false, false, 10, {56, 57, 58, 59}},
        {"a limit", entryBytes(270, 2, 10, 24), 3, true, false, false, 10, {24, 25, 26}},
        {"a count near 2^32", entryBytes(270, 2, 0xFFFFFFF0u, 24), 1u << 30, true, false, false, 0xFFFFFFF0u,
         Bytes{}},  // checked by size below
        {"a type TIFF does not define", entryBytes(270, 99, 10, 24), 100, false, true, true, 0, {}},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes file = fileWith(c.entry);
        tool::MemoryByteSource source(file);
        tool::RawIfd ifd = tool::readRawIfd(source, tool::kClassicLittleEndian, 8);
        ASSERT_EQ(ifd.entries.size(), 0u);  // the IFD at 8 counts 0: read the entry by hand
        tool::RawEntry entry;
        entry.tag = static_cast<std::uint16_t>(c.entry[0] | c.entry[1] << 8);
        entry.type = static_cast<std::uint16_t>(c.entry[2] | c.entry[3] << 8);
        entry.count = c.entry[4] | c.entry[5] << 8 | c.entry[6] << 16 | std::uint32_t(c.entry[7]) << 24;
        entry.valueField = c.entry[8] | c.entry[9] << 8 | c.entry[10] << 16 | std::uint32_t(c.entry[11]) << 24;
        std::copy(c.entry.begin() + 8, c.entry.end(), entry.fieldBytes);
        entry.position = 10;
        tool::ValueSpan span = tool::valueSpan(entry);
        EXPECT_EQ(span.knownType, c.knownType);
        EXPECT_EQ(span.inField, c.inField);
        EXPECT_EQ(span.length, c.length);
        tool::ValueBytes value = tool::readValueBytes(source, entry, c.limit);
        EXPECT_EQ(value.complete, c.complete);
        if (std::string(c.label) == "a count near 2^32") {
            EXPECT_EQ(value.bytes.size(), file.size() - 24);  // never more than the file has
        } else {
            EXPECT_EQ(value.bytes, c.bytes);
        }
    }
}

// GetTag's rule for where the values lie (signed counts, types 1 to 5).
std::uint32_t getTagDataOffset(const tool::RawEntry& entry) {
    auto count = static_cast<std::int32_t>(entry.count);
    bool outside = ((entry.type == 1 || entry.type == 2) && count > 4) || entry.type == 5 ||
                   (entry.type == 4 && count > 1) || (entry.type == 3 && count > 2);
    return outside ? entry.valueField : 0;
}

// Where the tool's text of a big-endian or BigTIFF file renders as the
// library's does, so that the two can be compared on the files the library
// reads: lists of BYTE, SHORT and LONG (not a value that fills the field,
// which the library takes whole, nor LONGs past 2^31, which it shows
// signed), the first rational, and ASCII in the file up to one line (the
// library loses a byte per line break).
bool sameTextRule(const tool::RawEntry& entry, tool::ByteSource& source) {
    const tool::ValueSpan span = tool::valueSpan(entry);
    if (entry.count == 0 || span.offset + span.length > source.length()) return false;
    if (entry.type == 5) return true;
    if (entry.type == 2) return entry.count <= 60;
    if (entry.type != 1 && entry.type != 3 && entry.type != 4) return false;
    if (span.inField) {  // one value, and nothing else in the field the library reads whole
        if (entry.count > 1) return false;
        for (std::size_t i = span.length; i < 4; ++i)
            if (entry.fieldBytes[i] != 0) return false;
    }
    tool::ValueBytes value = tool::readValueBytes(source, entry, 1u << 16);
    for (std::size_t i = 0; i < value.bytes.size() / 4 && entry.type == 4; ++i)
        if (tool::unsignedElement(value, entry.type, i) >= 0x80000000u) return false;
    return true;
}

// Reads at the edges of the kept first 64 KiB and of the window, across
// them, larger than a block, and at and past the end of a file of
// 200,000 bytes (up to where an offset plus a size passes 2^64), each
// against the bytes in memory.
TEST(FileByteSource, GivesWhatTheBytesInMemoryGive) {
    constexpr std::uint64_t kBlock = 64 * 1024;
    Bytes bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    tifftest::TempFile file(bytes);
    std::string error;
    std::unique_ptr<tool::FileByteSource> source = tool::FileByteSource::open(file.path(), error);
    ASSERT_TRUE(source) << error;
    tool::MemoryByteSource memory(bytes);
    EXPECT_EQ(source->length(), bytes.size());
    const struct {
        std::uint64_t offset;
        std::size_t size;
    } reads[] = {
        {0, 8}, {kBlock - 4, 4}, {kBlock - 4, 12},  // the head's end, and across it
        {kBlock, 12}, {kBlock + 100, 2}, {2 * kBlock - 6, 12},  // the window, and across its end
        {100, 2}, {2 * kBlock + 10, 12}, {kBlock + 50, 12},  // back to the head, on, and back again
        {1000, 3 * kBlock}, {150000, kBlock + 1},  // larger than a block
        {199990, 10}, {199995, 12}, {200000, 4}, {250000, 4}, {0xFFFFFFF0u, 32},  // the end and past it
        {5, 0}, {199999, 1},
        {UINT64_MAX - 3, 8}, {UINT64_MAX, 2},  // where offset + size wraps
    };
    for (const auto& read : reads) {
        SCOPED_TRACE("offset " + std::to_string(read.offset) + ", " + std::to_string(read.size) + " bytes");
        std::vector<std::uint8_t> fromFile(read.size + 1, 0xEE), fromMemory(read.size + 1, 0xEE);
        std::size_t arrivedFile = 99, arrivedMemory = 99;
        ASSERT_TRUE(source->read(read.offset, read.size, fromFile.data(), arrivedFile));
        ASSERT_TRUE(memory.read(read.offset, read.size, fromMemory.data(), arrivedMemory));
        EXPECT_EQ(arrivedFile, arrivedMemory);
        EXPECT_EQ(fromFile, fromMemory);
    }
}

TEST(RawEntries, AgreeWithGetTagOnEveryFileOfTheTestData) {
    for (const tooltest::TestDataFile& file : tooltest::allTestData()) {
        SCOPED_TRACE(file.name);
        tifftest::TempFile copy(file.bytes);
        // Some hostile files claim 65,535 entries in each of many IFDs: the
        // first 64 IFDs are enough.
        tool::ListingResult listing = tool::readListing(copy.path(), 64);
        // Only the files the exports read: the others are read by this reader.
        if (!listing.ok() || listing.listing.header.readRaw) continue;
        tool::MemoryByteSource source(file.bytes);
        std::uint64_t offset = listing.listing.header.firstIfdOffset;
        for (const tool::Ifd& ifd : listing.listing.ifds) {
            SCOPED_TRACE("IFD " + std::to_string(ifd.number));
            if (ifd.offset) {
                EXPECT_EQ(offset, *ifd.offset);
            }
            tool::RawIfd raw = tool::readRawIfd(source, tool::kClassicLittleEndian, offset);
            std::vector<tool::RawEntry> entries = raw.entries;
            if (raw.cutEntry) entries.push_back(*raw.cutEntry);
            // Entries wholly past the end read as zeros through GetTag.
            ASSERT_GE(ifd.entries.size(), entries.size());
            for (std::size_t e = 0; e < ifd.entries.size(); ++e) {
                const tool::Entry& got = ifd.entries[e];
                if (e >= entries.size()) {
                    EXPECT_EQ(got.tag, 0u);
                    continue;
                }
                const tool::RawEntry& mine = entries[e];
                EXPECT_EQ(got.tag, mine.tag);
                EXPECT_EQ(got.type, mine.type);
                EXPECT_EQ(got.count, mine.type >= 1 && mine.type <= 5 ? mine.count : 0u);
                EXPECT_EQ(got.dataOffset, getTagDataOffset(mine));
                if (sameTextRule(mine, source)) {
                    std::size_t budget = tool::kValueBytesPerFile;
                    EXPECT_EQ(tool::valueText(source, mine, budget), got.text) << "tag " << mine.tag;
                }
            }
            offset = raw.link;
        }
    }
}

// The four forms a file can take, each read by the same code.
struct FormCase {
    const char* label;
    tifftest::Form form;
};
const FormCase kForms[] = {
    {"II classic", {false, false}},
    {"MM classic", {true, false}},
    {"II BigTIFF", {false, true}},
    {"MM BigTIFF", {true, true}},
};

tool::FileHeader headerOf(const Bytes& bytes) {
    tool::MemoryByteSource source(bytes);
    return tool::readFileHeader(source);
}

// One file stated once and built in every form: each entry's tag, type,
// count and values read the same, whatever the order and width; values
// that need more than 4 bytes move into BigTIFF's 8-byte field.
TEST(RawEntries, ReadTheSameEntriesInEveryByteOrderAndWidth) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.label);
        tifftest::TiffBuilder builder(c.form);
        builder.ifd()
            .shortValue(tifftest::kImageWidth, 640)
            .shorts(tifftest::kBitsPerSample, {8, 8, 8})
            .ascii(tifftest::kImageDescription, "hello")
            .longs(tifftest::kStripOffsets, {70000, 2})
            .rational(tifftest::kXResolution, 300, 1)
            .shorts(tifftest::kPageNumber, {0, 2})
            .ifd()
            .longValue(tifftest::kImageWidth, 0x01020304);
        const Bytes file = builder.build();
        tool::FileHeader header = headerOf(file);
        ASSERT_EQ(header.state, tool::FileHeader::State::kTiff) << header.problem;
        EXPECT_EQ(header.layout.bigEndian, c.form.bigEndian);
        EXPECT_EQ(header.layout.bigTiff, c.form.bigTiff);
        EXPECT_EQ(header.version, c.form.bigTiff ? 43 : 42);
        EXPECT_EQ(header.firstIfdOffset, builder.ifdOffset(0));

        tool::MemoryByteSource source(file);
        tool::RawIfd ifd = tool::readRawIfd(source, header.layout, header.firstIfdOffset);
        ASSERT_EQ(ifd.entries.size(), 6u);
        EXPECT_EQ(ifd.entryCount, 6u);
        EXPECT_TRUE(ifd.countWhole && ifd.linkWhole);
        EXPECT_EQ(ifd.link, builder.ifdOffset(1));
        EXPECT_EQ(ifd.entries[1].position, builder.entryOffset(0, 1));
        EXPECT_EQ(ifd.size(), c.form.bigTiff ? 8 + 6 * 20 + 8u : 2 + 6 * 12 + 4u);
        std::size_t budget = tool::kValueBytesPerFile;
        auto values = [&](std::size_t e) { return tool::decodeValues(source, ifd.entries[e], budget); };
        EXPECT_EQ(ifd.entries[0].tag, tifftest::kImageWidth);
        EXPECT_EQ(ifd.entries[0].type, tifftest::kShort);
        EXPECT_EQ(ifd.entries[0].count, 1u);
        EXPECT_EQ(values(0).integers, (std::vector<std::int64_t>{640}));
        EXPECT_EQ(tool::fieldElement(ifd.entries[0], 0), 640u);
        EXPECT_EQ(values(1).integers, (std::vector<std::int64_t>{8, 8, 8}));
        EXPECT_EQ(values(2).strings, (std::vector<std::string>{"hello"}));
        EXPECT_EQ(values(3).integers, (std::vector<std::int64_t>{70000, 2}));
        // Two LONGs fit in BigTIFF's field, not in a classic one.
        EXPECT_EQ(tool::valueSpan(ifd.entries[3]).inField, c.form.bigTiff);
        EXPECT_EQ(values(4).rationals, (std::vector<std::array<std::int64_t, 2>>{{300, 1}}));
        EXPECT_EQ(values(5).integers, (std::vector<std::int64_t>{0, 2}));

        tool::RawIfd second = tool::readRawIfd(source, header.layout, ifd.link);
        ASSERT_EQ(second.entries.size(), 1u);
        EXPECT_EQ(tool::fieldElement(second.entries[0], 0), 0x01020304u);
        EXPECT_EQ(second.link, 0u);
    }
}

TEST(FileLayout, ReadsTheHeaderOfEveryFormAndRefusesTheRest) {
    using State = tool::FileHeader::State;
    const struct {
        const char* label;
        Bytes bytes;
        State state;
        std::uint64_t firstIfd;
    } cases[] = {
        {"II 42", {'I', 'I', 42, 0, 8, 0, 0, 0}, State::kTiff, 8},
        {"II 42 with a high version byte, as the library takes it", {'I', 'I', 42, 1, 8, 0, 0, 0}, State::kTiff, 8},
        {"MM 42", {'M', 'M', 0, 42, 0, 0, 0, 8}, State::kTiff, 8},
        {"MM with the version little-endian", {'M', 'M', 42, 0, 0, 0, 0, 8}, State::kNotTiff, 0},
        {"II 43", {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}, State::kTiff, 16},
        {"MM 43 past 4 GiB", {'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16}, State::kTiff,
         0x0000000100000010u},
        {"MM 43 past 2^63", {'M', 'M', 0, 43, 0, 8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}, State::kTiff,
         0xFFFFFFFFFFFFFFF0u},
        {"BigTIFF with offset size 4", {'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}, State::kBadBigTiff, 0},
        {"BigTIFF with a reserved word", {'I', 'I', 43, 0, 8, 0, 1, 0, 16, 0, 0, 0, 0, 0, 0, 0}, State::kBadBigTiff, 0},
        {"BigTIFF cut in its header", {'I', 'I', 43, 0, 8, 0, 0, 0, 16}, State::kShort, 0},
        {"classic cut in its header", {'M', 'M', 0, 42, 0}, State::kShort, 0},
        {"IM", {'I', 'M', 42, 0, 8, 0, 0, 0}, State::kNotTiff, 0},
        {"version 44", {'I', 'I', 44, 0, 8, 0, 0, 0}, State::kNotTiff, 0},
        {"empty", {}, State::kNotTiff, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        tool::FileHeader header = headerOf(c.bytes);
        EXPECT_EQ(header.state, c.state) << header.problem;
        EXPECT_EQ(header.firstIfdOffset, c.firstIfd);
        EXPECT_EQ(header.problem.empty(), c.state == State::kTiff);
    }
}

// BigTIFF's types, and what a hostile BigTIFF file claims: counts whose
// bytes pass 2^64, entries by the quintillion, offsets past 2^63. Each is
// read as far as the file holds it, and nothing more is allocated.
TEST(RawEntries, BoundABigTiffFileByItsBytesWhateverItClaims) {
    const tifftest::Form big{true, true};
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint64_t count, std::uint64_t field) {
        return tifftest::entryBytes(big, tag, type, count, tifftest::number(big, field, 8));
    };
    // Entries at 24, 44, 64, 84; values at 112.
    const Bytes file = cat({tifftest::header(big, 16), tifftest::number(big, 4, 8),
                            entry(273, 16, 2, 112),                                // LONG8 x 2 at 112
                            entry(1000, 17, 1, 0xFFFFFFFFFFFFFFFEu),               // SLONG8 -2 in the field
                            entry(330, 18, 0x4000000000000000u, 112),              // IFD8 x 2^62: 2^65 bytes
                            entry(270, 2, 50, 0xF000000000000000u),                // ASCII past 2^63
                            tifftest::number(big, 0, 8),                           // the link
                            tifftest::number(big, 0x8000000000000000u, 8),         // 112: LONG8 2^63
                            tifftest::number(big, 7, 8)});
    tool::MemoryByteSource source(file);
    tool::Layout layout{true, true};
    tool::RawIfd ifd = tool::readRawIfd(source, layout, 16);
    ASSERT_EQ(ifd.entries.size(), 4u);
    std::size_t budget = tool::kValueBytesPerFile;
    tool::EntryValues long8 = tool::decodeValues(source, ifd.entries[0], budget);
    EXPECT_EQ(long8.integers, (std::vector<std::int64_t>{INT64_MIN, 7}));
    EXPECT_TRUE(long8.unsigned64);  // 2^63, shown unsigned
    tool::EntryValues slong8 = tool::decodeValues(source, ifd.entries[1], budget);
    EXPECT_EQ(slong8.integers, (std::vector<std::int64_t>{-2}));
    EXPECT_FALSE(slong8.unsigned64);

    tool::ValueSpan huge = tool::valueSpan(ifd.entries[2]);
    EXPECT_TRUE(huge.overflows);
    EXPECT_EQ(huge.length, UINT64_MAX);
    tool::EntryValues pointers = tool::decodeValues(source, ifd.entries[2], budget);
    EXPECT_TRUE(pointers.truncated);
    EXPECT_EQ(pointers.integers.size(), 2u);  // the 16 bytes the file has from 112

    tool::ValueBytes far = tool::readValueBytes(source, ifd.entries[3], 100);
    EXPECT_TRUE(far.bytes.empty());
    EXPECT_FALSE(far.complete);

    // LONG8 in a classic file is a type it does not define.
    tool::RawEntry classicLong8 = ifd.entries[0];
    classicLong8.layout = tool::Layout{true, false};
    EXPECT_FALSE(tool::valueSpan(classicLong8).knownType);

    // An IFD past 2^63, and one claiming 2^64 - 1 entries.
    tool::RawIfd past = tool::readRawIfd(source, layout, 0xFFFFFFFFFFFFFFF0u);
    EXPECT_TRUE(past.entries.empty());
    EXPECT_FALSE(past.countWhole);
    EXPECT_EQ(past.link, 0u);
    Bytes claims = cat({tifftest::header(big, 16), tifftest::number(big, UINT64_MAX, 8), entry(256, 3, 1, 0)});
    tool::MemoryByteSource claimSource(claims);
    tool::RawIfd many = tool::readRawIfd(claimSource, layout, 16, UINT64_MAX);
    EXPECT_EQ(many.entries.size(), 1u);
    EXPECT_EQ(many.entriesCut, UINT64_MAX - 1);
    EXPECT_EQ(many.size(), UINT64_MAX);
    EXPECT_FALSE(many.linkWhole);
}

}  // namespace
