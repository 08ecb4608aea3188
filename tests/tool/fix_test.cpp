// `taglens fix`: every outcome of the repair, each run first with
// --dry-run (which must leave the file byte for byte as it was and report
// what the real run then reports and does) and then for real. The files
// are given a modification time an hour back, past the settle time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "file_age.h"
#include "file_contents.h"
#include "golden.h"
#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tifftest::TempFile;
using tifftest::TiffBuilder;
using tooltest::runTool;

// A one-IFD file: StripOffsets then StripByteCounts, both of `type` with
// count 1. StripByteCounts says `declared`; `present` bytes of strip follow
// the IFD, and the file ends there.
TiffBuilder singleStripLayout(std::uint16_t type, std::uint32_t offset, std::uint32_t declared) {
    TiffBuilder tiff;
    // One value of either type fits in the entry's own four-byte field, so nothing is stored out
    // of line and the layout has the same length for any type, offset or count.
    tiff.ifd()
        .raw(tifftest::kStripOffsets, type, 1, offset)
        .raw(tifftest::kStripByteCounts, type, 1, declared);
    return tiff;
}
Bytes singleStrip(std::uint16_t type, std::uint32_t declared, std::size_t present) {
    // The strip starts where the layout ends, so a first build with a placeholder offset of 0
    // measures it: 8 header bytes, 2 for the entry count, two entries of 12 and a 4-byte link make
    // 38. With 100 bytes present the file is 138 long, and a strip declared as 900 has 138 - 38 =
    // 100 left.
    auto offset = static_cast<std::uint32_t>(singleStripLayout(type, 0, declared).build().size());
    return singleStripLayout(type, offset, declared).trailer(Bytes(present, 0x55)).build();
}

// Where the single-strip layout keeps the StripByteCounts value.
const std::uint32_t kByteCountsValueField = singleStripLayout(tifftest::kLong, 0, 0).entryOffset(0, 1) + 8;

// Works on its own copy, so the caller's input stays usable as the expected "before". All four
// bytes are overwritten, also for a SHORT, whose little-endian value sits in the first two with
// zeros after it: 100 gives 64 00 00 00 in hex for both types. There is no bounds check; at + 4
// must not exceed the file's length.
Bytes patched(Bytes file, std::uint32_t at, std::uint32_t value) {
    Bytes field = tifftest::le32(value);
    std::copy(field.begin(), field.end(), file.begin() + at);
    return file;
}

// Only shortens as long as length is below the file's size; a larger one would pad with zeros.
Bytes cutAfter(Bytes file, std::size_t length) {
    file.resize(length);
    return file;
}

// Decides the exit status and the stream, not whether the file changed: "nothing to repair" and
// "skipped" are kReported too, with status 0 and the line on stdout. kFailed means status 1 and
// the line on stderr.
enum class Outcome { kReported, kFailed };

struct FixCase {
    const char* label;
    Bytes file;
    Outcome outcome;
    std::string message;  // after "PATH: "
    Bytes afterRealRun;   // empty: the file stays as it was
};

TEST(Fix, DryRunReportsWhatTheRealRunDoesAndTouchesNothing) {
    const Bytes longPastEnd = singleStrip(tifftest::kLong, 900, 100);
    const Bytes shortPastEnd = singleStrip(tifftest::kShort, 900, 100);
    const Bytes startsPastEnd = singleStripLayout(tifftest::kLong, 5000, 10).build();
    const FixCase cases[] = {
        {"LONG strip past the end", longPastEnd, Outcome::kReported, "StripByteCounts 900 -> 100",
         patched(longPastEnd, kByteCountsValueField, 100)},
        {"SHORT strip past the end", shortPastEnd, Outcome::kReported, "StripByteCounts 900 -> 100",
         patched(shortPastEnd, kByteCountsValueField, 100)},
        {"strip within the file",
         singleStrip(tifftest::kLong, 100, 100),
         Outcome::kReported,
         "nothing to repair (the strip ends within the file)",
         {}},
        {"no StripByteCounts",
         TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 8).build(),
         Outcome::kReported,
         "nothing to repair (no StripByteCounts in the first IFD)",
         {}},
        {"strips stored as arrays",
         TiffBuilder()
             .ifd()
             .longs(tifftest::kStripOffsets, {8, 20})
             .longs(tifftest::kStripByteCounts, {12, 900})
             .build(),
         Outcome::kReported,
         "skipped: strips stored as arrays (StripOffsets count 2, StripByteCounts count 2)",
         {}},
        {"StripByteCounts of another type",
         TiffBuilder()
             .ifd()
             .longValue(tifftest::kStripOffsets, 8)
             .rational(tifftest::kStripByteCounts, 900, 1)
             .build(),
         Outcome::kReported,
         "skipped: StripByteCounts is RATIONAL, not SHORT or LONG",
         {}},
        {"no StripOffsets",
         TiffBuilder().ifd().longValue(tifftest::kStripByteCounts, 900).build(),
         Outcome::kReported,
         "skipped: no StripOffsets in the first IFD",
         {}},
        {"empty first IFD",
         TiffBuilder().ifd().build(),
         Outcome::kReported,
         "skipped: the first IFD has no entries (its entry count is 0)",
         {}},
        {"no IFD", tifftest::header(0), Outcome::kReported,
         "skipped: the header's first IFD offset is 0: the file has no IFD", {}},
        {"first IFD past the end", tifftest::header(1000), Outcome::kReported,
         "skipped: the first IFD, at offset 1000, lies past the end of the file (8 bytes)", {}},

        {"strip starts past the end",
         startsPastEnd,
         Outcome::kFailed,
         "cannot repair: the strip starts past the end of the file (StripOffsets 5000, file length " +
             std::to_string(startsPastEnd.size()) + ")",
         {}},
        // The file ends one byte into the StripByteCounts value: 900 reads as 132.
        {"StripByteCounts entry cut off",
         cutAfter(singleStripLayout(tifftest::kLong, 8, 900).build(), kByteCountsValueField + 1),
         Outcome::kFailed,
         "cannot repair: the StripByteCounts entry is cut off by the end of the file",
         {}},
    };
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.file);
        tooltest::makeSettled(file.path());
        const std::string path = file.path();
        auto expectReport = [&](const tooltest::ToolRun& run, const std::string& message) {
            if (c.outcome == Outcome::kFailed) {
                EXPECT_EQ(run.exitStatus, 1);
                EXPECT_EQ(run.out, "");
                EXPECT_EQ(run.err, "taglens: " + path + ": " + message + "\n");
            } else {
                EXPECT_EQ(run.exitStatus, 0);
                EXPECT_EQ(run.out, path + ": " + message + "\n");
                EXPECT_EQ(run.err, "");
            }
        };
        const bool repaired = !c.afterRealRun.empty();

        expectReport(runTool({"fix", "--dry-run", path}),
                     repaired ? c.message + " (dry run: the file is unchanged)" : c.message);
        EXPECT_EQ(file.read(), c.file) << "--dry-run changed the file";

        expectReport(runTool({"fix", path}), c.message);
        EXPECT_EQ(file.read(), repaired ? c.afterRealRun : c.file);
    }
}

// fix --json: per file the outcome, the reason unless repaired, and the
// single StripByteCounts value before and after (null where there is none).
TEST(Fix, JsonReportsOutcomeReasonAndValues) {
    const Bytes startsPastEnd = singleStripLayout(tifftest::kLong, 5000, 10).build();
    struct Case {
        const char* label;
        Bytes file;
        const char* expected;  // without "file" and "dryRun"
    } cases[] = {
        {"past the end", singleStrip(tifftest::kLong, 900, 100),
         R"json({"outcome": "repaired", "reason": null, "oldStripByteCounts": 900, "newStripByteCounts": 100})json"},
        {"within the file", singleStrip(tifftest::kShort, 100, 100),
         R"json({"outcome": "nothing to repair", "reason": "the strip ends within the file",
             "oldStripByteCounts": 100, "newStripByteCounts": 100})json"},
        {"no StripByteCounts", TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 8).build(),
         R"json({"outcome": "nothing to repair", "reason": "no StripByteCounts in the first IFD",
             "oldStripByteCounts": null, "newStripByteCounts": null})json"},
        {"arrays", TiffBuilder().ifd().longs(tifftest::kStripOffsets, {8, 20}).longs(tifftest::kStripByteCounts, {12, 900}).build(),
         R"json({"outcome": "skipped", "reason": "strips stored as arrays (StripOffsets count 2, StripByteCounts count 2)",
             "oldStripByteCounts": null, "newStripByteCounts": null})json"},
        {"starts past the end", startsPastEnd,
         R"json({"outcome": "failed", "reason": "cannot repair: the strip starts past the end of the file (StripOffsets 5000, file length 38)",
             "oldStripByteCounts": 10, "newStripByteCounts": 10})json"},
        {"not a TIFF: outside what the repair reads, as in every command", {'h', 'i'},
         R"json({"outcome": "not a TIFF", "reason": "not a TIFF file: the file is 2 bytes, shorter than a TIFF header (8 bytes)", "oldStripByteCounts": null, "newStripByteCounts": null})json"},
    };
    ASSERT_EQ(startsPastEnd.size(), 38u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool dryRun : {true, false}) {
            SCOPED_TRACE(dryRun ? "--dry-run" : "real run");
            TempFile file(c.file);
            tooltest::makeSettled(file.path());
            std::vector<std::string> args = {"fix", "--json", file.path()};
            if (dryRun) args.push_back("--dry-run");
            auto run = runTool(args);
            nlohmann::json expected = nlohmann::json::parse(c.expected);
            expected["file"] = file.path();
            expected["dryRun"] = dryRun;
            nlohmann::json actual = nlohmann::json::parse(run.out);
            if (!dryRun && expected["outcome"] == "repaired" && actual.size() == 1) {
                // What an undo needs; the time is the file's own.
                EXPECT_TRUE(actual[0]["write"]["modifiedNanoseconds"].is_number_integer());
                actual[0]["write"].erase("modifiedNanoseconds");
                expected["write"] = {{"fieldOffset", kByteCountsValueField}, {"fieldWidth", 4}, {"byteOrder", "II"},
                                     {"oldValue", 900}, {"newValue", 100}, {"fileSize", c.file.size()}};
            }
            EXPECT_EQ(actual, nlohmann::json::array({expected}));
            const bool failed = expected["outcome"] == "failed";
            EXPECT_EQ(run.exitStatus, failed || expected["outcome"] == "not a TIFF" ? 1 : 0);
            EXPECT_EQ(run.err, failed ? "taglens: " + std::string(file.path()) + ": " + expected["reason"].get<std::string>() + "\n" : "");
        }
    }
}

// On copies of the samples, so that a broken dry run cannot damage the tree.
TEST(Fix, DryRunOverTheSamples) {
    const std::vector<std::string>& samples = tooltest::sampleFiles();
    namespace fs = std::filesystem;
    tifftest::TempDir copies("fix-samples");
    const fs::path dir = copies.path();
    fs::create_directories(dir / "samples");
    auto contents = [&](const std::string& name) { return tifftest::fileText(dir / name); };
    std::vector<std::string> before;
    for (const std::string& name : samples) {
        fs::copy_file(fs::path(tooltest::sourceDir()) / name, dir / name);
        tooltest::makeSettled(dir / name);
        before.push_back(contents(name));
    }

    std::vector<std::string> args = {"fix", "--dry-run"};
    args.insert(args.end(), samples.begin(), samples.end());
    auto run = runTool(args, dir.string());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "taglens: " + std::to_string(samples.size()) +
                           " files: 1 repaired, 4 nothing to repair, 1 skipped, 0 failed (dry run: no file was changed)\n");
    tooltest::expectGoldenText(run.out, "fix_dry_run_samples.txt");
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(contents(samples[i]), before[i]) << samples[i];
}

// The repair takes a 32-bit length: a longer file is outside what it
// handles, skipped before it.
TEST(Fix, FileOver4GiBIsSkipped) {
    TempFile file(singleStrip(tifftest::kLong, 900, 100));
    // Once grown, the file does contain the whole declared strip (38 + 900 = 938), so only the
    // exact message below tells the length check from "nothing to repair". The cast matters
    // because 5 << 30 does not fit in a 32-bit int.
    std::filesystem::resize_file(file.path(), std::uintmax_t{5} << 30);  // sparse: takes no space
    // Must follow the resize, which sets a new modification time.
    tooltest::makeSettled(file.path());
    for (const char* dryRun : {"--dry-run", ""}) {
        std::vector<std::string> args = {"fix", file.path()};
        // The empty string stands for the real run and is left out, not passed on as an empty
        // argument.
        if (*dryRun) args.push_back(dryRun);
        auto run = runTool(args);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, std::string(file.path()) +
                               ": skipped: is larger than 4 GiB, past the reach of 32-bit TIFF offsets\n");
        EXPECT_EQ(run.err, "");
    }
}

// The way back: the JSON lines of a real run are the log `fix --undo`
// reads. Each file still as its repair left it gets its old value back,
// byte for byte, in one process or with workers; a file changed since is
// skipped with the reason; a dry run changes nothing.
TEST(Fix, UndoPutsBackTheOldValueInFilesStillAsTheRepairLeftThem) {
    // The library's repair (the strip at the end), and the tool's own
    // write of a SHORT's two bytes (the IFD after the strip).
    const Bytes atTheEnd = singleStrip(tifftest::kLong, 900, 100);
    const Bytes ifdAfter = tifftest::cat({tifftest::header(108), Bytes(100, 0x55), tifftest::le16(2),
                                          tifftest::entryBytes(tifftest::kStripOffsets, tifftest::kShort, 1, 8),
                                          tifftest::entryBytes(tifftest::kStripByteCounts, tifftest::kShort, 1, 250),
                                          tifftest::le32(0)});
    struct Case {
        std::vector<std::string> options;
        bool undone;  // else left as the repair left it
    } cases[] = {{{}, true}, {{"-j", "2"}, true}, {{"--dry-run"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        TempFile first(atTheEnd), second(ifdAfter), changed(atTheEnd);
        for (const TempFile* file : {&first, &second, &changed}) tooltest::makeSettled(file->path());
        auto repair = runTool({"fix", "--json-lines", first.path(), second.path(), changed.path()});
        ASSERT_EQ(repair.exitStatus, 0) << repair.err;
        const Bytes firstRepaired = first.read(), secondRepaired = second.read();
        ASSERT_NE(firstRepaired, atTheEnd);
        ASSERT_NE(secondRepaired, ifdAfter);
        Bytes changedSince = changed.read();
        changedSince.push_back(0);
        changed.write(changedSince);
        TempFile log(Bytes(repair.out.begin(), repair.out.end()), ".jsonl");

        std::vector<std::string> args = {"fix", "--undo", log.path(), "--min-age", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto undo = runTool(args);
        EXPECT_EQ(undo.exitStatus, 0) << undo.err;
        const std::string dryRun = c.undone ? "" : " (dry run: the file is unchanged)";
        EXPECT_EQ(undo.out, std::string(first.path()) + ": StripByteCounts 100 -> 900" + dryRun + "\n" +
                                second.path() + ": StripByteCounts 100 -> 250" + dryRun + "\n" + changed.path() +
                                ": skipped: changed since the repair: 139 bytes, not the 138 it left\n");
        EXPECT_EQ(first.read(), c.undone ? atTheEnd : firstRepaired);
        EXPECT_EQ(second.read(), c.undone ? ifdAfter : secondRepaired);
        EXPECT_EQ(changed.read(), changedSince);
    }
    EXPECT_EQ(runTool({"fix", "--undo", "log.jsonl", "a.tif"}).exitStatus, 2);
}

}  // namespace
