// What every command says about files it cannot read, that one bad file
// does not stop the others, and the command line's own errors, help and
// version.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_tool.h"
#include "scratch_dir.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using nlohmann::json;
using tifftest::Bytes;
using tifftest::TempFile;
using tooltest::runTool;
using tooltest::ScratchDir;

// Each row is one unreadable input and the reason the tool gives for it. The first test runs the
// table through list, size and fix; the later ones mix a missing path with a good sample, then
// turn to the command line itself. The checks look at exit status, stdout and stderr separately: 1
// goes with a file that failed, 2 with a command line that was refused, and 0 with a run that had
// nothing to report as failed, which includes a file fix merely skips.
struct BadFile {
    const char* label;
    std::string path;
    // The reason alone, without program name or path, because it is reused in three wrappings: the
    // stderr line, fix's "skipped:" line on stdout and the "error" member of the JSON.
    std::string message;
    // A file the repair does not read (big-endian, BigTIFF, not a TIFF):
    // fix skips it rather than failing.
    bool outsideTheRepair = false;
};

// The rows hold only paths, so the caller owns the temporary files through keep, which has to
// outlive every use of the returned rows.
std::vector<BadFile> badFiles(const ScratchDir& scratch, std::vector<std::unique_ptr<TempFile>>& keep) {
    auto file = [&](const Bytes& bytes) {
        keep.push_back(std::make_unique<TempFile>(bytes));
        return std::string(keep.back()->path());
    };
    // All 16 header bytes are present, so the offset size of 4 is what gets reported and not a
    // short file.
    const Bytes badBigTiff = {'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    // The offset size is a valid 8 here, but only 10 of the 16 header bytes exist.
    const Bytes cutBigTiff = {'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0};
    const Bytes mixedMarks = {'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0};
    const Bytes mixedMarksTheOtherWay = {'M', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    // 0x89 is not printable, so the message gives both bytes in hex, 'P' as 50, where the IM and
    // MI rows quote the letters.
    const Bytes unprintableMark = {0x89, 'P', 42, 0, 8, 0, 0, 0, 0, 0};
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    return {
        {"missing file", scratch.path() + "/missing.tif", "cannot open: No such file or directory"},
        {"directory", scratch.path(), "is a directory"},
        {"not a file on disk (a FIFO; NUL on Windows)", tooltest::nonRegularFile(scratch.path()),
         "is not a regular file"},
        {"BigTIFF with offset size 4", file(badBigTiff),
         "a BigTIFF header with offset size 4 and reserved word 0 (8 and 0 expected)", true},
        {"BigTIFF cut in its header", file(cutBigTiff), "the file ends inside the 16-byte header", true},
        {"byte order IM", file(mixedMarks), R"(not a TIFF file: it starts with "IM", not the byte-order mark "II" or "MM")",
         true},
        {"byte order MI", file(mixedMarksTheOtherWay),
         R"(not a TIFF file: it starts with "MI", not the byte-order mark "II" or "MM")", true},
        {"a byte-order mark that is not text", file(unprintableMark),
         R"(not a TIFF file: it starts with bytes 89 50, not the byte-order mark "II" or "MM")", true},
        {"text file", file(text), "not a TIFF file", true},
        {"empty file", file({}), "not a TIFF file", true},
    };
}

TEST(Errors, EveryCommandSaysWhatIsWrongWithTheFile) {
    ScratchDir scratch;
    std::vector<std::unique_ptr<TempFile>> keep;
    for (const BadFile& bad : badFiles(scratch, keep)) {
        SCOPED_TRACE(bad.label);
        // The whole of stderr for a single file: no summary line follows, unlike the runs with two
        // files further down.
        const std::string stderrLine = "taglens: " + bad.path + ": " + bad.message + "\n";
        for (const char* command : {"list", "size"}) {
            SCOPED_TRACE(command);
            auto run = runTool({command, bad.path});
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, stderrLine);
        }
        // Fresh files: --min-age 0 so that the settle time does not skip them first.
        auto fix = runTool({"fix", "--min-age", "0", bad.path});
        // A skip is not a failure for fix: the same reason moves from stderr to stdout and the
        // status stays 0.
        if (bad.outsideTheRepair) {
            EXPECT_EQ(fix.exitStatus, 0);
            EXPECT_EQ(fix.out, bad.path + ": skipped: " + bad.message + "\n");
            EXPECT_EQ(fix.err, "");
        } else {
            EXPECT_EQ(fix.exitStatus, 1);
            EXPECT_EQ(fix.out, "");
            EXPECT_EQ(fix.err, stderrLine);
        }
        for (const char* command : {"list", "size"}) {
            SCOPED_TRACE(std::string(command) + " --json");
            auto run = runTool({command, "--json", bad.path});
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.err, stderrLine);
            // Even when the only file fails, stdout is a complete JSON array with one object for
            // it. Comparing the whole array also rejects extra members.
            EXPECT_EQ(json::parse(run.out), json::array({{{"file", bad.path}, {"error", bad.message}}}));
        }
    }
}

// The missing file comes first in the text runs, so output for the good one shows that the tool
// went on after the failure.
TEST(Errors, OneBadFileDoesNotStopTheOthers) {
    const std::string missing = "samples/no-such-file.tif";
    const std::string good = "samples/scan.tif";
    const std::string stderrLine = "taglens: " + missing + ": cannot open: No such file or directory\n";
    struct Case {
        std::vector<std::string> args;
        // Only a prefix, since the output continues with details of the sample that are not pinned
        // here.
        std::string goodOutputStart;
        std::string summary;
    } cases[] = {
        {{"list", missing, good}, good + "\n  header  II, version 42", "1 done, 1 failed"},
        {{"size", missing, good}, good + ": width 128, height 64", "1 done, 1 failed"},
        {{"fix", "--dry-run", "--min-age", "0", missing, good},
         good + ": nothing to repair",
         "0 repaired, 1 nothing to repair, 0 skipped, 1 failed (dry run: no file was changed)"},
        {{"fix", "--min-age", "0", missing, good}, good + ": nothing to repair", "0 repaired, 1 nothing to repair, 0 skipped, 1 failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, 1);
        // With two files, stderr is the error line followed by one line of totals, and nothing
        // else.
        EXPECT_EQ(run.err, stderrLine + "taglens: 2 files: " + c.summary + "\n");
        // rfind with position 0 can match only at the very start, so this is a starts-with test; a
        // mismatch gives npos.
        EXPECT_EQ(run.out.rfind(c.goodOutputStart, 0), 0u) << run.out;
    }

    // The order is reversed here, good file first, and the array has to follow the order of the
    // arguments.
    auto run = runTool({"size", "--json", good, missing});
    EXPECT_EQ(run.exitStatus, 1);
    json document = json::parse(run.out);
    // Asserted, because the lines below index both elements.
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0]["width"], 128);
    EXPECT_EQ(document[1], json({{"file", missing}, {"error", "cannot open: No such file or directory"}}));
}

TEST(Errors, UsageErrorsExitWithTwoAndTouchNoFile) {
    // The numeric rows sit just outside the limits: 4294967296 is 2^32, one more than 32 bits can
    // hold. Others lack a file, or the value an option needs.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"list"},
        {"frobnicate", "samples/scan.tif"},
        {"list", "--frobnicate", "samples/scan.tif"},
        {"fix", "--json", "--json-lines", "samples/truncated-strip.tif"},
        {"size", "--ifds", "-1", "samples/scan.tif"},
        {"size", "--ifds", "4294967296", "samples/scan.tif"},
        {"size", "--ifds", "two", "samples/scan.tif"},
        {"size", "--ifds"},
        {"size", "--jobs", "-1", "samples/scan.tif"},
        {"size", "--jobs", "1025", "samples/scan.tif"},
        {"size", "--recursive"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        auto run = runTool(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        // The wording is left open; it is enough that something is said on stderr.
        EXPECT_NE(run.err, "");
    }
}

TEST(Errors, HelpAndVersion) {
    // The first element spells out its type because the loop deduces the list's element type from
    // it; the nested braces after it have no type of their own.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"list", "--help"}, {"size", "--help"},
                                          {"fix", "--help"}, {"-?"}, {"check", "-?"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        auto run = runTool(args);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find("Usage: taglens"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    auto run = runTool({"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, std::string("taglens ") + TAGLENS_VERSION + "\n");
}

// A command's help has only what that command takes: map reads one file,
// so none of the options or words of the commands that take many.
TEST(Errors, MapHelpHasOnlyWhatMapTakes) {
    auto run = runTool({"map", "--help"});
    EXPECT_EQ(run.exitStatus, 0);
    // These are substring searches, so "--json" also rules out "--json-lines".
    for (const char* other : {"--jobs", "--recursive", "--files-from", "--json", "Every command"})
        EXPECT_EQ(run.out.find(other), std::string::npos) << other << " in\n" << run.out;
    // Without a phrase that must be present, empty output would pass the loop above.
    EXPECT_NE(run.out.find("Exit status: 0 the page was written"), std::string::npos) << run.out;
}

// A first argument that is not a command is named, with the command it
// is a slip for when there is one.
TEST(Errors, AnUnknownCommandIsNamed) {
    // Every case ends with these lines, whether or not a suggestion comes before them.
    const std::string commands =
        "The commands are list, size, fix, check and map: taglens COMMAND FILE...\n"
        "Run with --help for more information.\n";
    // The slips are a dropped letter (lst, chek) and two swapped ones (mpa); photo.tif resembles
    // no command and gets no suggestion. The chek row has no file either, yet the complaint is
    // about the command.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"lst", "x.tif"}, "taglens: lst is not a command; did you mean list?\n" + commands},
        {{"chek"}, "taglens: chek is not a command; did you mean check?\n" + commands},
        {{"mpa", "x.tif"}, "taglens: mpa is not a command; did you mean map?\n" + commands},
        {{"photo.tif"}, "taglens: photo.tif is not a command\n" + commands},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto run = runTool(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
