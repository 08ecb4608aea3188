// The repair prediction against FixStripByteCounts itself: the rule's
// cases as small files, then every file of the test data, each on a copy.
// The prediction says "would repair" exactly when the library writes,
// "nothing to repair" exactly when it returns 298 and writes nothing, and
// "cannot" exactly when it returns 299.
#include <gtest/gtest.h>

#include "exports/library_calls.h"
#include "repair/repair_prediction.h"
#include "temp_file.h"
#include "test_data_files.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tifftest::TempFile;
using tifftest::TiffBuilder;
using tool::RepairVerdict;

struct Actual {
    RepairVerdict verdict;
    Bytes after;
};

// The real repair on a copy, told the copy's length.
Actual repairCopy(const Bytes& bytes) {
    TempFile copy(bytes);
    std::int32_t status = FixStripByteCounts(0, copy.path(), static_cast<std::uint32_t>(bytes.size()));
    Bytes after = copy.read();
    if (status != ResultOk) return {RepairVerdict::kCannotRepair, after};
    return {after == bytes ? RepairVerdict::kNothingToRepair : RepairVerdict::kWouldRepair, after};
}

// Through GetTag, as `fix` predicts.
tool::RepairPrediction predict(const Bytes& bytes) {
    TempFile copy(bytes);
    return tool::predictRepairOfFile(copy.path(), bytes.size());
}

// From the header and count of the exports and the first IFD read raw, as
// `check` predicts.
tool::RepairPrediction predictFromRaw(const Bytes& bytes) {
    TempFile copy(bytes);
    tool::ExportView view = tool::readExportView(copy.path(), false);
    tool::MemoryByteSource source(bytes);
    tool::RawIfd first = tool::readRawIfd(source, view.firstIfd.header.layout, view.firstIfd.header.firstIfdOffset);
    return tool::predictRepair(view, first, bytes.size());
}

const char* verdictName(RepairVerdict verdict) {
    switch (verdict) {
        case RepairVerdict::kWouldRepair: return "would repair";
        case RepairVerdict::kNothingToRepair: return "nothing to repair";
        default: return "cannot repair";
    }
}

// StripOffsets then StripByteCounts in one IFD, of `type`, count 1.
Bytes strips(std::uint16_t type, std::uint32_t offset, std::uint32_t count, Bytes trailer = {}) {
    return TiffBuilder()
        .ifd()
        .raw(tifftest::kStripOffsets, type, 1, offset)
        .raw(tifftest::kStripByteCounts, type, 1, count)
        .trailer(std::move(trailer))
        .build();
}
// The same IFD is 8 + 2 + 24 + 4 = 38 bytes: a strip at 38 is right after it.
constexpr std::uint32_t kAfterIfd = 38;

Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

struct RuleCase {
    const char* label;
    Bytes file;
    RepairVerdict verdict;
    std::string reason;  // empty: not checked
};

TEST(RepairPrediction, FollowsTheLibrarysRuleCaseByCase) {
    const RuleCase cases[] = {
        {"LONG strip past the end", strips(tifftest::kLong, kAfterIfd, 900, Bytes(100)), RepairVerdict::kWouldRepair,
         ""},
        {"SHORT strip past the end", strips(tifftest::kShort, kAfterIfd, 900, Bytes(100)), RepairVerdict::kWouldRepair,
         ""},
        {"strip ends exactly at the end", strips(tifftest::kLong, kAfterIfd, 100, Bytes(100)),
         RepairVerdict::kNothingToRepair, "the strip ends within the file"},
        {"no StripByteCounts", TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 8).build(),
         RepairVerdict::kNothingToRepair, "no StripByteCounts in the first IFD"},
        {"no StripOffsets", TiffBuilder().ifd().longValue(tifftest::kStripByteCounts, 900).build(),
         RepairVerdict::kCannotRepair, "no StripOffsets in the first IFD"},
        {"strips as arrays",
         TiffBuilder()
             .ifd()
             .longs(tifftest::kStripOffsets, {40, 50})
             .longs(tifftest::kStripByteCounts, {900, 9})
             .build(),
         RepairVerdict::kCannotRepair, "strips stored as arrays (StripOffsets count 2, StripByteCounts count 2)"},
        {"StripByteCounts as UNDEFINED",
         TiffBuilder()
             .ifd()
             .longValue(tifftest::kStripOffsets, 8)
             .raw(tifftest::kStripByteCounts, tifftest::kUndefined, 4, 900)
             .build(),
         RepairVerdict::kCannotRepair, "StripByteCounts is UNDEFINED, not SHORT or LONG"},
        {"strip starts past the end", strips(tifftest::kLong, 5000, 10), RepairVerdict::kCannotRepair,
         "the strip starts past the end of the file (StripOffsets 5000, file length 38)"},
        {"StripByteCounts cut by the end", cut(strips(tifftest::kLong, 10, 900), 32), RepairVerdict::kCannotRepair,
         "the StripByteCounts entry is cut off by the end of the file"},
        {"a count of 0xFFFFFFFF runs past without wrapping", strips(tifftest::kLong, kAfterIfd, 0xFFFFFFFF, Bytes(4)),
         RepairVerdict::kWouldRepair, ""},
        {"not a TIFF", Bytes{'n', 'o', 't', ' ', 'T', 'I', 'F', 'F'}, RepairVerdict::kCannotRepair, "not a TIFF file"},
        {"first IFD offset 0", tifftest::header(0), RepairVerdict::kCannotRepair,
         "the header's first IFD offset is 0: the file has no IFD"},
        {"first IFD empty", tifftest::cat({tifftest::header(8), tifftest::le16(0), tifftest::le32(0)}),
         RepairVerdict::kCannotRepair, "the first IFD has no entries (its entry count is 0)"},
        {"first IFD past the end", tifftest::header(1000), RepairVerdict::kCannotRepair,
         "the first IFD, at offset 1000, lies past the end of the file (8 bytes)"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.label);
        tool::RepairPrediction prediction = predict(c.file);
        EXPECT_STREQ(verdictName(prediction.verdict), verdictName(c.verdict));
        EXPECT_STREQ(verdictName(predictFromRaw(c.file).verdict), verdictName(c.verdict));
        if (!c.reason.empty()) {
            EXPECT_EQ(prediction.reason, c.reason);
        }
        EXPECT_EQ(verdictName(repairCopy(c.file).verdict), std::string(verdictName(c.verdict)));
    }
}

TEST(RepairPrediction, TheValueItWouldWriteIsTheOneTheRepairWrites) {
    const Bytes file = strips(tifftest::kLong, kAfterIfd, 900, Bytes(100));
    tool::RepairPrediction prediction = predict(file);
    ASSERT_EQ(prediction.repairedByteCount, 100u);
    Bytes after = repairCopy(file).after;
    const std::uint32_t valueField = TiffBuilder().ifd().raw(0, 0, 0, 0).raw(0, 0, 0, 0).entryOffset(0, 1) + 8;
    EXPECT_EQ(Bytes(after.begin() + valueField, after.begin() + valueField + 4), tifftest::le32(100));
}

// Positions wrap at 32 bits only in files near 4 GiB, which no test
// writes: the rule is given the entries and the length instead. The first
// IFD lies at 0xFFFF0000; its entry 5463 starts at 0x1'0000'000A, which the
// library reads at 10, whole; entry 5462 starts at 0xFFFFFFFE, past the
// end of a file of 0xFFFFFFF0 bytes.
TEST(RepairPrediction, AnEntryWhosePositionWrapsIsReadWhereTheLibraryReadsIt) {
    tool::StripEntries entries;
    entries.hasFirstIfd = true;
    entries.ifdOffset = 0xFFFF0000u;
    entries.entryCount = 5463;
    entries.byteCounts = tool::StripEntry{{279, 4, 1, 0, "-96", {}, 1}, 1};  // 0xFFFFFFA0
    entries.offsets = tool::StripEntry{{273, 4, 1, 0, "100", {}, 1}, 5463};
    tool::RepairPrediction wrapped = tool::predictRepair(entries, 0xFFFFFFF0u);
    EXPECT_EQ(wrapped.verdict, RepairVerdict::kWouldRepair) << wrapped.reason;
    EXPECT_EQ(wrapped.repairedByteCount, 0xFFFFFFF0u - 100);
    entries.offsets->index = 5462;
    EXPECT_EQ(tool::predictRepair(entries, 0xFFFFFFF0u).reason,
              "the StripOffsets entry is cut off by the end of the file");
}

// 32-bit offsets reach a file of 4 GiB less one byte: one that long is
// judged by the rule, one byte longer is refused.
TEST(RepairPrediction, TheLongestFileIsOneByteUnder4GiB) {
    tool::StripEntries entries;
    entries.hasFirstIfd = true;
    entries.ifdOffset = 8;
    entries.entryCount = 2;
    entries.offsets = tool::StripEntry{{273, 4, 1, 0, "100", {}, 1}, 1};
    entries.byteCounts = tool::StripEntry{{279, 4, 1, 0, "-1", {}, 1}, 2};  // 0xFFFFFFFF
    const std::uint64_t longest = 0xFFFFFFFFu;
    tool::RepairPrediction atTheEdge = tool::predictRepair(entries, longest);
    EXPECT_EQ(atTheEdge.verdict, RepairVerdict::kWouldRepair) << atTheEdge.reason;
    EXPECT_EQ(atTheEdge.repairedByteCount, longest - 100);
    tool::RepairPrediction past = tool::predictRepair(entries, longest + 1);
    EXPECT_EQ(past.verdict, RepairVerdict::kCannotRepair);
    EXPECT_EQ(past.reason, "is larger than 4 GiB, past the reach of 32-bit TIFF offsets");
}

TEST(RepairPrediction, AgreesWithTheRepairOnEveryFileOfTheTestData) {
    for (const tooltest::TestDataFile& file : tooltest::allTestData()) {
        SCOPED_TRACE(file.name);
        tool::RepairPrediction prediction = predict(file.bytes);
        tool::RepairPrediction fromRaw = predictFromRaw(file.bytes);
        EXPECT_STREQ(verdictName(fromRaw.verdict), verdictName(prediction.verdict)) << fromRaw.reason;
        EXPECT_EQ(fromRaw.reason, prediction.reason);
        EXPECT_EQ(fromRaw.repairedByteCount, prediction.repairedByteCount);
        // The library repairs little-endian classic files only; the tool
        // writes the others itself (repair_end_test.cpp repairs them).
        tool::MemoryByteSource source(file.bytes);
        const tool::FileHeader header = tool::readFileHeader(source);
        if (header.state == tool::FileHeader::State::kTiff && header.layout != tool::kClassicLittleEndian) continue;
        Actual actual = repairCopy(file.bytes);
        EXPECT_STREQ(verdictName(prediction.verdict), verdictName(actual.verdict)) << prediction.reason;
        if (prediction.verdict == RepairVerdict::kWouldRepair && prediction.repairedByteCount) {
            // The four bytes it names are what changed.
            EXPECT_NE(actual.after, file.bytes);
        }
    }
}

}  // namespace
