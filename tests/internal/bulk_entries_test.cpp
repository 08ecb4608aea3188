// The bulk path for entries held against the byte path it replaces: a run
// of bytes read at once against the same bytes read one at a time, runs of
// entries past the end of the file passed in one step against each entry
// decoded, and every export's answers over the kept fuzz corpus and the
// hostile files with the stream reading either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "caller_text.h"
#include "file_contents.h"
#include "frame/library_state.h"
#include "hostile_files.h"
#include "reader/entry.h"
#include "reader/tiff_format.h"
#include "taglens.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace taglens;
using tifftest::Bytes;
using tifftest::TempFile;

namespace {

constexpr std::uint32_t kReadOneAfterAnother = kEntrySize - kTagAndTypeSize;  // the size query's stride
constexpr std::uint32_t kSoughtOneByOne = kEntrySize;                         // the repair's stride

// Sets the library's stream to read byte at a time for as long as it lives.
class ByteAtATime {
public:
    explicit ByteAtATime(bool on) { libraryState.file.setByteAtATime(on); }
    ~ByteAtATime() { libraryState.file.setByteAtATime(false); }
};

Bytes numbered(std::uint32_t size) {
    Bytes bytes(size);
    for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// ---- runs of bytes

// What a stream's reads gave and left behind.
std::string readsOf(FileStream& stream, std::uint32_t position, std::uint32_t length) {
    std::ostringstream out;
    stream.beginCall();
    stream.seek(position);
    // Twice, so the second run starts from whatever block the first left.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint8_t> bytes(length);
        stream.read(bytes.data(), length);
        for (std::uint8_t b : bytes) out << int(b) << ' ';
        out << "| position " << stream.position() << " missing " << stream.missingBytes() << '\n';
    }
    out << "failed " << stream.readFailed();
    return out.str();
}

void expectReadsAgree(const char* path, std::uint32_t position, std::uint32_t length) {
    auto bulk = std::make_unique<FileStream>();
    auto bytewise = std::make_unique<FileStream>();
    bytewise->setByteAtATime(true);
    ASSERT_TRUE(bulk->open(path, OpenMode::Read));
    ASSERT_TRUE(bytewise->open(path, OpenMode::Read));
    EXPECT_EQ(readsOf(*bulk, position, length), readsOf(*bytewise, position, length));
    bulk->close();
    bytewise->close();
}

struct RunCase {
    const char* name;
    std::uint32_t fileSize;
    std::uint32_t position;
    std::uint32_t length;
};

class BulkReads : public testing::TestWithParam<RunCase> {};

TEST_P(BulkReads, GiveWhatByteAtATimeGives) {
    const RunCase& c = GetParam();
    TempFile file(numbered(c.fileSize));
    expectReadsAgree(file.path(), c.position, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BulkReads,
    testing::Values(RunCase{"inside_a_block", 10000, 100, 12}, RunCase{"across_a_block_edge", 10000, 4090, 12},
                    RunCase{"across_two_block_edges", 20000, 4000, 8200}, RunCase{"up_to_the_end", 100, 88, 12},
                    RunCase{"over_the_end", 100, 94, 12}, RunCase{"from_the_end", 100, 100, 12},
                    RunCase{"in_a_block_past_the_end", 100, 0x10000, 12},
                    RunCase{"over_the_end_of_a_block_sized_file", 4096, 4090, 12},
                    RunCase{"empty_file", 0, 0, 4}, RunCase{"at_the_last_offset", 100, 0xFFFFFFFF, 4},
                    RunCase{"nothing", 100, 10, 0}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// A sparse file just over 4 GiB: a run from 0xFFFFFFFA takes 6 bytes from
// the top and wraps to the file's first 6, as the position wraps.
TEST(BulkReadsOver4GiB, WrapToTheStartOfTheFile) {
    TempFile file(numbered(64));
    {
        std::fstream out(file.path(), std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(0xFFFFFFF8LL));
        const char top[] = "ABCDEFGH";
        out.write(top, 8);
        out.seekp(static_cast<std::streamoff>(0x100000010LL));
        out.put('Z');
    }
    expectReadsAgree(file.path(), 0xFFFFFFFA, 12);
    expectReadsAgree(file.path(), 0xFFFFF000, 0x1000 + 20);
}

// ---- runs of entries

// What decoding entries left behind.
std::string entryStateNow() {
    const LibraryState& s = libraryState;
    const CurrentEntry& e = s.currentEntry;
    const ImageFacts& f = s.imageFacts;
    std::ostringstream out;
    out << "position " << s.file.position() << " missing " << s.file.missingBytes() << " failed "
        << s.file.readFailed() << " entry " << e.tag << '/' << e.type << '/' << e.count << '/' << e.value << " facts "
        << f.width << ' ' << f.height << ' ' << f.stripOffset << ' ' << f.stripByteCount << ' ' << f.xResolution
        << ' ' << f.yResolution;
    return out.str();
}

// `count` entries from `start`, one after another as the size query reads
// them, or each sought `stride` bytes on as the repair reads them. Byte at
// a time no run is ever passed, so this is then readEntry on every entry,
// reading it byte by byte.
std::string decodeEntries(std::uint32_t start, std::uint32_t count, std::uint32_t stride) {
    resetState();
    FileStream& file = libraryState.file;
    file.beginCall();
    file.seek(start);
    for (std::uint32_t e = 0; e < count;) {
        if (stride == kSoughtOneByOne) file.seek(start + stride * e);
        e += readEntries(count - e, stride);
    }
    return entryStateNow();
}

std::string decodeEntriesIn(const char* path, bool byteAtATime, std::uint32_t start, std::uint32_t count,
                            std::uint32_t stride) {
    ByteAtATime mode(byteAtATime);
    if (!libraryState.file.open(path, OpenMode::Read)) return "cannot open";
    std::string state = decodeEntries(start, count, stride);
    libraryState.file.close();
    return state;
}

struct EntryRunCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t count;
    std::uint32_t stride;
};

class EntryRuns : public testing::TestWithParam<EntryRunCase> {};

// A small file of real entries: width, strips and a resolution whose
// numerator lies past the end.
Bytes smallFile() {
    return tifftest::cat({tifftest::header(8), tifftest::le16(4),
                          tifftest::entryBytes(tifftest::kImageWidth, tifftest::kShort, 1, 640),
                          tifftest::entryBytes(tifftest::kStripOffsets, tifftest::kLong, 1, 8),
                          tifftest::entryBytes(tifftest::kStripByteCounts, tifftest::kLong, 1, 5000),
                          tifftest::entryBytes(tifftest::kXResolution, tifftest::kRational, 1, 0x7FFFFFF0),
                          tifftest::le32(0), Bytes(30, 0x20)});
}

TEST_P(EntryRuns, LeaveWhatDecodingEachEntryLeaves) {
    const EntryRunCase& c = GetParam();
    TempFile file(smallFile());
    EXPECT_EQ(decodeEntriesIn(file.path(), false, c.start, c.count, c.stride),
              decodeEntriesIn(file.path(), true, c.start, c.count, c.stride));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EntryRuns,
    testing::Values(
        EntryRunCase{"the_real_entries_and_the_rest_past_the_end", 10, 65535, kReadOneAfterAnother},
        EntryRunCase{"the_real_entries_and_the_rest_sought", 10, 65535, kSoughtOneByOne},
        EntryRunCase{"cut_by_the_end_of_the_file", 80, 1000, kReadOneAfterAnother},
        EntryRunCase{"cut_by_the_end_of_the_file_sought", 80, 1000, kSoughtOneByOne},
        EntryRunCase{"wholly_past_the_end", 0x10000, 65535, kReadOneAfterAnother},
        // Runs that reach offset 0xFFFFFFFF wrap to the header and the
        // entries at the start of the file, which are there again.
        EntryRunCase{"wrapping_to_the_start", 0xFFFFFFF0, 8, kReadOneAfterAnother},
        EntryRunCase{"wrapping_to_the_start_sought", 0xFFFFFFE0, 8, kSoughtOneByOne},
        EntryRunCase{"wrapping_from_far_below", 0xFFF00000, 65535, kReadOneAfterAnother},
        EntryRunCase{"wrapping_from_far_below_sought", 0xFFF40000, 65535, kSoughtOneByOne}),
    [](const testing::TestParamInfo<EntryRunCase>& info) { return std::string(info.param.name); });

// A sparse file of 0xFFFFFF00 bytes whose only IFD, near its end, has 35
// entries. The first is there, the second is cut after its tag, and the
// rest lie past the end until their offsets wrap past 0xFFFFFFFF to the
// start of the file, where they are there again. Read one after another
// (the size query), an entry past the end moves the position by 8: 31 of
// them reach offset 0, and the last two entries are the header's bytes and
// the width at 12, not yet the height at 24. Sought one by one (the
// repair), the entries after the wrap are those at 6, 18, 30, 42, 54.
TEST(EntriesPast4GiB, WrapToTheStartOfTheFileAsByteByByte) {
    using namespace tifftest;
    constexpr std::uint32_t kFileSize = 0xFFFFFF00;
    constexpr std::uint32_t kIfd = kFileSize - 0x10;
    const Bytes low = cat({header(kIfd), le32(0),
                       entryBytes(kImageWidth, kLong, 1, 777),            // at 12: read one after another
                       entryBytes(kImageLength, kLong, 1, 555),           // at 24: one entry too far
                       Bytes(6, 0),
                       entryBytes(kStripOffsets, kLong, 1, 8),            // at 42: sought one by one
                       entryBytes(kStripByteCounts, kLong, 1, 0xFFFFFFFF)});  // at 54
    TempFile file(low);
    const Bytes top = cat({le16(35), entryBytes(kXResolution, kShort, 1, 300), le16(0)});
    {
        std::fstream out(file.path(), std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(kIfd));
        out.write(reinterpret_cast<const char*>(top.data()), static_cast<std::streamsize>(top.size()));
    }
    ASSERT_EQ(std::filesystem::file_size(file.path()), kFileSize);
    for (bool byteAtATime : {false, true}) {
        SCOPED_TRACE(byteAtATime ? "byte at a time" : "bulk");
        ByteAtATime mode(byteAtATime);
        std::int32_t v[4] = {-1, -1, -1, -1};
        EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, file.path(), 1, &v[0], &v[1], &v[2], &v[3]), ResultOk);
        EXPECT_EQ(std::vector<std::int32_t>(v, v + 4), (std::vector<std::int32_t>{777, 0, 300, 0}));
        // The strips are found after the wrap, and the StripByteCounts entry
        // lies past 2^32 unwrapped: never written.
        EXPECT_EQ(FixStripByteCounts(0, file.path(), kFileSize), ResultFailed);
        std::ifstream in(file.path(), std::ios::binary);
        Bytes after(low.size());
        in.read(reinterpret_cast<char*>(after.data()), static_cast<std::streamsize>(after.size()));
        EXPECT_EQ(after, low);
    }
}

// An ASCII value rendered where it lies: in the file, across its end, or
// wholly past it (where the bytes are counted, not read, once the file has
// ended): the text, the position and the count of missing bytes are those
// of reading it byte by byte.
TEST(AsciiTexts, RenderAsByteByByte) {
    using namespace tifftest;
    const struct {
        const char* name;
        std::uint32_t count, offset;
    } cases[] = {
        {"in the file", 20, 26},
        {"across the end", 300, 40},
        {"past the end", 2047, 0x100000},
        // Lines of 60 and 59 bytes: the last one short of its break, and
        // the last ended by one.
        {"past the end, one byte short of a break", 60 + 58, 0x100000},
        {"past the end, up to a break", 60 + 59, 0x100000},
        {"longer than a text holds", 5000, 0x100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry at 10; 100 bytes of text from 26 to the end.
        TempFile file(cat({header(8), le16(1), entryBytes(kImageDescription, kAscii, c.count, c.offset), le32(0),
                           Bytes(100, 'a')}));
        auto rendered = [&](bool byteAtATime) {
            ByteAtATime mode(byteAtATime);
            if (!libraryState.file.open(file.path(), OpenMode::Read)) return std::string("cannot open");
            resetState();
            libraryState.file.beginCall();
            libraryState.file.seek(10);
            readEntry(ValueText::Render);
            std::string state = entryStateNow() + " text " +
                                std::string(libraryState.textBuffer, libraryState.textBuffer + kTextBufferSize);
            libraryState.file.close();
            return state;
        };
        EXPECT_EQ(rendered(false), rendered(true));
    }
}

// ---- every export over the corpus and the hostile files

constexpr std::int32_t kIfdsListed = 4;
constexpr std::int32_t kEntriesListed = 24;

void listTag(std::ostringstream& out, std::int32_t ifd, std::int32_t entry, const TiffHeaderInfo& header) {
    tifftest::TagInfo info;
    std::int32_t result = GetTag(0, ifd, entry, &info, &header);
    out << "tag " << ifd << '.' << entry << ": " << result << ' ' << info.ifdOffset << ' ' << info.ifdEntryCount << ' '
        << info.tag << ' ' << info.type << ' ' << info.count << ' ' << info.dataOffset << " '" << info.text()
        << "'\n";
}

// Every export's answers on `bytes`: the listing of the first IFDs and
// entries and the last of each, the size query at three limits, and the
// repair at three file lengths with the file it leaves.
std::string answersOf(const Bytes& bytes, bool byteAtATime) {
    ByteAtATime mode(byteAtATime);
    std::ostringstream out;
    TempFile file(bytes);
    if (OpenTIFF(0, file.path()) != ResultOk) return "OpenTIFF failed";
    TiffHeaderInfo header{};
    out << "header " << GetHeader(0, &header) << ' ' << header.version << ' ' << header.firstIfdOffset << ' '
        << header.firstIfdEntryCount << '\n';
    const std::int32_t ifds = GetIFDCount(0);
    out << "ifds " << ifds << '\n';
    for (std::int32_t ifd = 1; ifd <= ifds; ++ifd) {
        if (ifd > kIfdsListed && ifd != ifds) continue;
        tifftest::TagInfo first;
        GetTag(0, ifd, 1, &first, &header);
        const std::int32_t entries = first.ifdEntryCount;
        for (std::int32_t entry = 1; entry <= entries; ++entry)
            if (entry <= kEntriesListed || entry == entries) listTag(out, ifd, entry, header);
    }
    CloseTIFF(0);
    for (std::uint32_t limit : {1u, 2u, 0xFFFFFFFFu}) {
        std::int32_t v[4] = {-1, -1, -1, -1};
        std::int32_t result = GetTIFFWidth_Height_And_Resolution(0, file.path(), limit, &v[0], &v[1], &v[2], &v[3]);
        out << "size " << limit << ": " << result << ' ' << v[0] << ' ' << v[1] << ' ' << v[2] << ' ' << v[3] << '\n';
    }
    const auto size = static_cast<std::uint32_t>(bytes.size());
    for (std::uint32_t length : {size, size / 2, 0u}) {
        TempFile copy(bytes);
        out << "repair " << length << ": " << FixStripByteCounts(0, copy.path(), length);
        const Bytes after = copy.read();
        out << (after == bytes ? " unchanged" : " changed");
        for (std::size_t i = 0; i < after.size() && i < bytes.size(); ++i)
            if (after[i] != bytes[i]) out << ' ' << i << '=' << int(after[i]);
        out << '\n';
    }
    return out.str();
}

// The 4 bytes at `offset` of the open file, as the library reads them.
std::uint32_t u32InFile(std::uint32_t offset) {
    FileStream& file = libraryState.file;
    file.beginCall();
    file.seek(offset);
    std::uint8_t bytes[4];
    file.read(bytes, 4);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

// Entries of the first IFDs decoded both ways, one after another and sought.
std::string entryStatesOf(const Bytes& bytes, bool byteAtATime) {
    TempFile file(bytes);
    std::ostringstream out;
    ByteAtATime mode(byteAtATime);
    if (!libraryState.file.open(file.path(), OpenMode::Read)) return "cannot open";
    std::uint32_t ifd = u32InFile(4);
    for (std::int32_t i = 0; i < kIfdsListed && ifd != 0; ++i) {
        const std::uint32_t count = u32InFile(ifd) & 0xFFFF;
        out << "ifd " << ifd << ": " << decodeEntries(ifd + kEntryCountSize, count, kReadOneAfterAnother) << " / "
            << decodeEntries(ifd + kEntryCountSize, count, kSoughtOneByOne) << '\n';
        ifd = u32InFile(ifd + kEntryCountSize + kEntrySize * count);
    }
    libraryState.file.close();
    return out.str();
}

struct Input {
    std::string name;
    Bytes bytes;
};

std::vector<Input> corpusAndHostileFiles() {
    std::vector<Input> inputs;
    const std::filesystem::path corpus = TAGLENS_FUZZ_CORPUS;
    if (!std::filesystem::is_directory(corpus)) return inputs;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        inputs.push_back({"corpus/" + entry.path().filename().string(), tifftest::fileBytes(entry.path())});
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    for (const tifftest::HostileFile& f : tifftest::hostileFiles())
        inputs.push_back({"hostile/" + f.failureClass + "/" + f.name, f.bytes});
    inputs.push_back({"hostile/overlap/shared_entry_table_of_16_ifds", tifftest::hostile::sharedEntryTable(16)});
    return inputs;
}

class BulkAgainstBytes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(TAGLENS_FUZZ_CORPUS))
            << "the kept fuzz corpus is missing: " << TAGLENS_FUZZ_CORPUS;
        inputs_ = corpusAndHostileFiles();
        ASSERT_GT(inputs_.size(), 100u) << "too few inputs in " << TAGLENS_FUZZ_CORPUS;
    }
    std::vector<Input> inputs_;
};

TEST_F(BulkAgainstBytes, EveryExportAnswersTheSame) {
    for (const Input& input : inputs_) EXPECT_EQ(answersOf(input.bytes, false), answersOf(input.bytes, true)) << input.name;
}

TEST_F(BulkAgainstBytes, EntriesLeaveTheSameState) {
    for (const Input& input : inputs_)
        EXPECT_EQ(entryStatesOf(input.bytes, false), entryStatesOf(input.bytes, true)) << input.name;
}

}  // namespace
