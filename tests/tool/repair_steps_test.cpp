// fixFile on files another program is still writing, in process, so that
// the file can be changed at the very points of a repair: after the
// decision and before the write, and after the write. A file modified
// within the settle time is not touched at all; a file that changed is
// reported failed and, when the change came before the write, left
// exactly as the other program made it. A file that needs no repair is
// never opened for writing, so the repair's steps are never reached.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "file_age.h"
#include "check/structure_check.h"
#include "repair/repair.h"
#include "repair/undo.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tool::RepairStep;

// What `fix` runs with: the structures placed by a check.
tool::FixSettings fixSettings(bool dryRun = false, std::uint32_t minAge = tool::kDefaultMinAgeSeconds) {
    return {dryRun, minAge, tool::placeStructures};
}

// One strip at 38, right after the IFD: StripByteCounts 900 with 100 bytes
// present, so the repair writes 100.
Bytes pastTheEnd() {
    return tifftest::TiffBuilder()
        .ifd()
        .longValue(tifftest::kStripOffsets, 38)
        .longValue(tifftest::kStripByteCounts, 900)
        .trailer(Bytes(100, 0x55))
        .build();
}
const std::uint32_t kByteCountsValueField = 8 + 2 + 12 + 8;

Bytes withByteCount(Bytes file, std::uint32_t value) {
    Bytes field = tifftest::le32(value);
    std::copy(field.begin(), field.end(), file.begin() + kByteCountsValueField);
    return file;
}

void append(const char* path, std::size_t count) {
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(count, '\x77');
}

struct StepCase {
    const char* label;
    RepairStep at;                 // where the other program writes
    bool grows;                    // appends; else rewrites in place with a new time
    std::string reason;            // what fix says
    std::uint32_t byteCountAfter;  // in the file afterwards
};

TEST(RepairSteps, AFileThatChangesWhileItIsRepairedFails) {
    const StepCase cases[] = {
        {"grows before the write", RepairStep::kBeforeWrite, true,
         "the file changed while it was repaired (before the write: nothing was written)", 900},
        {"rewritten in place before the write", RepairStep::kBeforeWrite, false,
         "the file changed while it was repaired (before the write: nothing was written)", 900},
        {"grows after the write", RepairStep::kAfterWrite, true,
         "the file changed while it was repaired (StripByteCounts was set to 100, for the length it had before)",
         100},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.label);
        tifftest::TempFile file(pastTheEnd());
        tooltest::makeSettled(file.path());
        auto otherProgram = [&](RepairStep step) {
            if (step != c.at) return;
            if (c.grows) {
                append(file.path(), 50);
            } else {
                std::filesystem::last_write_time(file.path(), std::filesystem::file_time_type::clock::now());
            }
        };
        tool::FixReport report = tool::fixFile(file.path(), fixSettings(), otherProgram);
        EXPECT_EQ(report.outcome, tool::Outcome::kFailed);
        EXPECT_EQ(report.reason, c.reason);
        Bytes expected = withByteCount(pastTheEnd(), c.byteCountAfter);
        if (c.grows) expected.insert(expected.end(), 50, 0x77);
        EXPECT_EQ(file.read(), expected);
    }
}

TEST(RepairSteps, AFileAtRestIsRepairedThroughBothSteps) {
    tifftest::TempFile file(pastTheEnd());
    tooltest::makeSettled(file.path());
    std::vector<RepairStep> steps;
    tool::FixReport report = tool::fixFile(file.path(), fixSettings(), [&](RepairStep s) { steps.push_back(s); });
    EXPECT_EQ(report.outcome, tool::Outcome::kRepaired) << report.reason;
    EXPECT_EQ(report.before, 900u);
    EXPECT_EQ(report.after, 100u);
    EXPECT_EQ(steps, (std::vector<RepairStep>{RepairStep::kBeforeWrite, RepairStep::kAfterWrite}));
    EXPECT_EQ(file.read(), withByteCount(pastTheEnd(), 100));
}

// `expected` with its "modified N s ago" read up to two seconds later, as
// `actual` has it when it does: fixFile reads the age a moment after the
// test set it, and on a loaded machine that moment can cross a second.
std::string withAgeReadLater(const std::string& expected, const std::string& actual) {
    const std::size_t start = expected.find("modified ") + 9;
    const std::size_t end = expected.find(" s ago");
    if (start < 9 || end == std::string::npos) return expected;
    const int age = std::stoi(expected.substr(start, end - start));
    for (int later = 1; later <= 2; ++later) {
        std::string read = expected;
        read.replace(start, end - start, std::to_string(age + later));
        if (read == actual) return read;
    }
    return expected;
}

// The settle time, and files the repair would not change: none reaches the
// write, in a real run or a dry run.
TEST(RepairSteps, NoWriteIsAttemptedUnlessTheRepairWouldChangeTheFile) {
    using Clock = std::filesystem::file_time_type::clock;
    struct Case {
        const char* label;
        Bytes file;
        std::chrono::seconds age;  // negative: modified in the future
        std::uint32_t minAge;
        tool::Outcome outcome;
        std::string reason;
    } cases[] = {
        {"modified 5 s ago, settle time 60 s", pastTheEnd(), std::chrono::seconds(5), 60, tool::Outcome::kSkipped,
         "modified 5 s ago, so it may still be being written (--min-age 60)"},
        {"modified 90 s ago, settle time 120 s", pastTheEnd(), std::chrono::seconds(90), 120,
         tool::Outcome::kSkipped, "modified 90 s ago, so it may still be being written (--min-age 120)"},
        {"modified in the future", pastTheEnd(), std::chrono::seconds(-3600), 60, tool::Outcome::kSkipped,
         "modified in the future (by the clock here), so it may still be being written (--min-age 60)"},
        {"nothing to repair", withByteCount(pastTheEnd(), 100), std::chrono::seconds(3600), 60,
         tool::Outcome::kNothingToRepair, "the strip ends within the file"},
        {"big-endian, its first IFD past the end", Bytes{'M', 'M', 0, 42, 0, 0, 0, 8}, std::chrono::seconds(3600), 60,
         tool::Outcome::kSkipped, "the first IFD, at offset 8, lies past the end of the file (8 bytes)"},
        {"strip starts past the end",
         tifftest::TiffBuilder()
             .ifd()
             .longValue(tifftest::kStripOffsets, 5000)
             .longValue(tifftest::kStripByteCounts, 10)
             .build(),
         std::chrono::seconds(3600), 60, tool::Outcome::kFailed,
         "cannot repair: the strip starts past the end of the file (StripOffsets 5000, file length 38)"},
    };
    for (const Case& c : cases) {
        for (bool dryRun : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (dryRun ? ", dry run" : ""));
            tifftest::TempFile file(c.file);
            std::filesystem::last_write_time(file.path(), Clock::now() - c.age);
            bool reachedTheWrite = false;
            tool::FixReport report = tool::fixFile(file.path(), fixSettings(dryRun, c.minAge),
                                                   [&](RepairStep) { reachedTheWrite = true; });
            EXPECT_EQ(report.outcome, c.outcome);
            EXPECT_EQ(report.reason, withAgeReadLater(c.reason, report.reason));
            EXPECT_FALSE(reachedTheWrite);
            EXPECT_EQ(file.read(), c.file);
        }
    }
}

// The undo leaves alone any file not as its repair left it, and one that
// changes between its look and its write; it reaches neither step unless
// the file is as the log says.
TEST(RepairSteps, AnUndoWritesOnlyIntoAFileStillAsTheRepairLeftIt) {
    using Clock = std::filesystem::file_time_type::clock;
    struct Case {
        const char* label;
        std::function<void(const char* path, tool::FieldWrite& log)> change;  // after the repair
        RepairStep at;  // a change there instead, by another program; kAfterWrite: none
        tool::Outcome outcome;
        std::string reason;
    } cases[] = {
        {"as the repair left it", nullptr, RepairStep::kAfterWrite, tool::Outcome::kRepaired, ""},
        {"grown since", [](const char* path, tool::FieldWrite&) { append(path, 1); }, RepairStep::kAfterWrite,
         tool::Outcome::kSkipped, "changed since the repair: 139 bytes, not the 138 it left"},
        {"touched since",
         [](const char* path, tool::FieldWrite&) {
             std::filesystem::last_write_time(path, Clock::now() - std::chrono::hours(2));
         },
         RepairStep::kAfterWrite, tool::Outcome::kSkipped,
         "changed since the repair: its modification time is not the one the repair left"},
        {"the field holds another value",
         [](const char* path, tool::FieldWrite& log) { log.newValue = 101; (void)path; }, RepairStep::kAfterWrite,
         tool::Outcome::kSkipped, "changed since the repair: the field at offset 30 holds 100, not 101"},
        {"a field no file has", [](const char*, tool::FieldWrite& log) { log.width = 200; }, RepairStep::kAfterWrite,
         tool::Outcome::kSkipped, "changed since the repair: the field cannot be read"},
        {"a field past the end", [](const char*, tool::FieldWrite& log) { log.offset = 1u << 20; },
         RepairStep::kAfterWrite, tool::Outcome::kSkipped, "changed since the repair: the field cannot be read"},
        {"grows before the write", nullptr, RepairStep::kBeforeWrite, tool::Outcome::kFailed,
         "the file changed while the repair was undone (before the write: nothing was written)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tifftest::TempFile file(pastTheEnd());
        tooltest::makeSettled(file.path());
        tool::FixReport repair = tool::fixFile(file.path(), fixSettings());
        ASSERT_TRUE(repair.written) << repair.reason;
        tool::FieldWrite log = *repair.written;
        EXPECT_EQ(log.offset, kByteCountsValueField);
        if (c.change) c.change(file.path(), log);
        const Bytes before = file.read();
        tool::FixReport undo = tool::undoRepair(file.path(), log, fixSettings(false, 0), [&](RepairStep step) {
            if (step == c.at && step == RepairStep::kBeforeWrite) append(file.path(), 1);
        });
        EXPECT_EQ(undo.outcome, c.outcome);
        EXPECT_EQ(undo.reason, c.reason);
        if (c.outcome == tool::Outcome::kRepaired) {
            EXPECT_EQ(file.read(), pastTheEnd());
            ASSERT_TRUE(undo.written);
            EXPECT_EQ(undo.written->newValue, 900u);  // an undo can itself be undone
        } else {
            Bytes expected = before;
            if (c.at == RepairStep::kBeforeWrite) expected.push_back(0x77);
            EXPECT_EQ(file.read(), expected);
        }
    }
}

}  // namespace
