// Where the repaired strip ends: at the first structure of the file that
// starts after the strip's offset (an IFD, a value, another image's data)
// or at the end of the file, whichever is first. Small files of each
// layout, with the one field that changes and what check says afterwards;
// then every file of the test data that fix repairs, repaired on a copy:
// check then finds no strip running past the end and no overlap it did
// not find before, and the prediction, check and the repair say one number.
#include <gtest/gtest.h>

#include "check/check_file.h"
#include "check/structure_check.h"
#include "file_age.h"
#include "map/file_map.h"
#include "repair/repair.h"
#include "repair/repair_prediction.h"
#include "temp_file.h"
#include "test_data_files.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tifftest::cat;
using tifftest::entryBytes;
using tifftest::header;
using tifftest::le16;
using tifftest::le32;
using tool::CheckCode;

tool::FixSettings fixSettings(bool dryRun = false) { return {dryRun, 0, tool::placeStructures}; }

Bytes ifdOf(std::initializer_list<Bytes> entries, std::uint32_t link = 0) {
    Bytes ifd = le16(static_cast<std::uint32_t>(entries.size()));
    for (const Bytes& entry : entries) ifd.insert(ifd.end(), entry.begin(), entry.end());
    return cat({ifd, le32(link)});
}

Bytes strip(std::size_t size) { return Bytes(size, 0x5A); }

Bytes withField(Bytes file, std::uint32_t offset, const Bytes& field) {
    std::copy(field.begin(), field.end(), file.begin() + offset);
    return file;
}

constexpr CheckCode kOverlapCodes[] = {CheckCode::kIfdOverlap, CheckCode::kValueOverlap, CheckCode::kDataOverlap};

std::size_t countOf(const tool::CheckReport& report, CheckCode code) {
    return report.counts[static_cast<std::size_t>(code)];
}

struct EndCase {
    const char* label;
    Bytes file;
    std::uint32_t repaired;    // the new StripByteCounts
    std::uint32_t fieldAt;     // where its value field lies
    Bytes fieldAfter;          // the bytes written there
    std::uint32_t fieldWidth;  // as the undo log records it
    std::string endsAt;        // as the map says it
};

TEST(RepairEnd, TheStripEndsAtTheFirstStructureAfterItOrAtTheEndOfTheFile) {
    const Bytes descriptionText = {'s', 'c', 'a', 'n', ' ', 'o', 'n', 'e', '!', 0};
    const EndCase cases[] = {
        // As many writers lay a file out: header, strip, then the IFD.
        {"the IFD after the strip", cat({header(108), strip(100),
                                         ifdOf({entryBytes(tifftest::kStripOffsets, tifftest::kLong, 1, 8),
                                                entryBytes(tifftest::kStripByteCounts, tifftest::kLong, 1, 250)})}),
         100, 108 + 2 + 12 + 8, le32(100), 4, "where the next structure of the file starts (offset 108)"},
        // A SHORT count: two bytes written, the two after it left as they are.
        {"the IFD after the strip, a SHORT count",
         cat({header(108), strip(100),
              ifdOf({entryBytes(tifftest::kStripOffsets, tifftest::kShort, 1, 8),
                     entryBytes(tifftest::kStripByteCounts, tifftest::kShort, 1, 0xCDAB'0000u | 250)})}),
         100, 108 + 2 + 12 + 8, le16(100), 2, "where the next structure of the file starts (offset 108)"},
        {"a value after the strip",
         cat({header(8),
              ifdOf({entryBytes(tifftest::kImageDescription, tifftest::kAscii, 10, 150),
                     entryBytes(tifftest::kStripOffsets, tifftest::kLong, 1, 50),
                     entryBytes(tifftest::kStripByteCounts, tifftest::kLong, 1, 500)}),
              strip(100), descriptionText}),
         100, 8 + 2 + 24 + 8, le32(100), 4, "where the next structure of the file starts (offset 150)"},
        {"the next image's data after the strip",
         cat({header(8),
              ifdOf({entryBytes(tifftest::kStripOffsets, tifftest::kLong, 1, 68),
                     entryBytes(tifftest::kStripByteCounts, tifftest::kLong, 1, 900)},
                    38),
              ifdOf({entryBytes(tifftest::kStripOffsets, tifftest::kLong, 1, 118),
                     entryBytes(tifftest::kStripByteCounts, tifftest::kLong, 1, 20)}),
              strip(50), strip(20)}),
         50, 8 + 2 + 12 + 8, le32(50), 4, "where the next structure of the file starts (offset 118)"},
        // Nothing after the strip: the library's own repair, four bytes.
        {"nothing after the strip",
         cat({header(8),
              ifdOf({entryBytes(tifftest::kStripOffsets, tifftest::kShort, 1, 38),
                     entryBytes(tifftest::kStripByteCounts, tifftest::kShort, 1, 900)}),
              strip(100)}),
         100, 8 + 2 + 12 + 8, le32(100), 4, "at the end of the file (138 bytes)"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.label);
        tifftest::TempFile file(c.file);
        tool::FileCheck before = tool::checkFile(file.path());
        ASSERT_EQ(countOf(before.report, CheckCode::kDataRunsPastEnd), 1u);
        EXPECT_EQ(before.report.repair.repairedByteCount, c.repaired);

        // The map says the same number, and where the strip then ends.
        const tool::FileMap map = tool::buildFileMap(file.path());
        std::size_t repairsSaid = 0;
        for (const tool::MapFinding& finding : map.findings) {
            if (finding.repair.empty()) continue;
            ++repairsSaid;
            EXPECT_NE(finding.repair.find(" to " + std::to_string(c.repaired) + ", so that"), std::string::npos)
                << finding.repair;
            EXPECT_NE(finding.repair.find(c.endsAt), std::string::npos) << finding.repair;
        }
        EXPECT_EQ(repairsSaid, 1u);

        tool::FixReport dryRun = tool::fixFile(file.path(), fixSettings(true));
        EXPECT_EQ(dryRun.after, c.repaired);
        EXPECT_EQ(file.read(), c.file);

        tool::FixReport report = tool::fixFile(file.path(), fixSettings());
        ASSERT_EQ(report.outcome, tool::Outcome::kRepaired) << report.reason;
        EXPECT_EQ(report.after, c.repaired);
        EXPECT_EQ(file.read(), withField(c.file, c.fieldAt, c.fieldAfter));
        ASSERT_TRUE(report.written);
        EXPECT_EQ(report.written->offset, c.fieldAt);
        EXPECT_EQ(report.written->width, c.fieldWidth);
        EXPECT_EQ(report.written->newValue, c.repaired);

        tool::FileCheck after = tool::checkFile(file.path());
        EXPECT_EQ(countOf(after.report, CheckCode::kDataRunsPastEnd), 0u);
        for (CheckCode code : kOverlapCodes) EXPECT_EQ(countOf(after.report, code), 0u);
    }
}

// A check that stops at one of its limits has not placed every structure:
// the repair is refused rather than guessed, and check does not call the
// strip fixable.
TEST(RepairEnd, WithoutEveryStructurePlacedTheRepairIsRefused) {
    tool::RepairPrediction prediction;
    prediction.verdict = tool::RepairVerdict::kWouldRepair;
    prediction.stripOffset = 8;
    prediction.byteCount = 900;
    prediction.repairedByteCount = 100;
    prediction.repairedEnd = 108;
    tool::RepairPrediction refused = prediction;
    tool::endAtNextStructure(refused, std::nullopt);
    EXPECT_EQ(refused.verdict, tool::RepairVerdict::kCannotRepair);
    EXPECT_EQ(refused.reason, "the file holds more than a check places, so where its strip must end is not known");

    // Starts at or before the strip's offset do not end it.
    tool::RepairPrediction ended = prediction;
    tool::endAtNextStructure(ended, std::vector<std::uint64_t>{0, 8, 60, 40});
    EXPECT_EQ(ended.repairedByteCount, 32u);
    EXPECT_EQ(ended.repairedEnd, 40u);
    EXPECT_TRUE(ended.endsAtAStructure);
}

TEST(RepairEnd, NoRepairOfTheTestDataLeavesAStripPastTheEndOrANewOverlap) {
    std::size_t repaired = 0;
    for (const tooltest::TestDataFile& data : tooltest::allTestData()) {
        tifftest::TempFile file(data.bytes);
        tool::FileCheck before = tool::checkFile(file.path());
        tool::FixReport dryRun = tool::fixFile(file.path(), fixSettings(true));
        if (dryRun.outcome != tool::Outcome::kRepaired) continue;
        SCOPED_TRACE(data.name);
        ++repaired;
        EXPECT_EQ(before.report.repair.repairedByteCount, dryRun.after);
        tool::FixReport report = tool::fixFile(file.path(), fixSettings());
        ASSERT_EQ(report.outcome, tool::Outcome::kRepaired) << report.reason;
        EXPECT_EQ(report.after, dryRun.after);
        tool::FileCheck after = tool::checkFile(file.path());
        const tool::Finding* pastEnd = nullptr;
        for (const tool::Finding& finding : after.report.findings)
            if (finding.code == CheckCode::kDataRunsPastEnd && finding.where.ifd == "IFD 1") pastEnd = &finding;
        EXPECT_EQ(pastEnd, nullptr) << pastEnd->message;
        for (CheckCode code : kOverlapCodes)
            EXPECT_LE(countOf(after.report, code), countOf(before.report, code)) << tool::codeInfo(code).name;
    }
    EXPECT_GT(repaired, 0u);
}

}  // namespace
