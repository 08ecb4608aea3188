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

// A file no command can do its work on, and the one outcome every command
// gives it: the same word (JSON's "outcome" of fix and "verdict" of check,
// the summary's), the same reason and exit status 1.
struct BadFile {
    const char* label;
    std::string path;
    std::string message;
    std::string word;  // "failed", "not a TIFF", "unsupported"
};

std::vector<BadFile> badFiles(const ScratchDir& scratch, std::vector<std::unique_ptr<TempFile>>& keep) {
    auto file = [&](const Bytes& bytes) {
        keep.push_back(std::make_unique<TempFile>(bytes));
        return std::string(keep.back()->path());
    };
    const Bytes badBigTiff = {'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    const Bytes mixedMarks = {'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0};
    const Bytes mixedMarksTheOtherWay = {'M', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    const Bytes unprintableMark = {0x89, 'P', 42, 0, 8, 0, 0, 0, 0, 0};
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    return {
        {"missing file", scratch.path() + "/missing.tif", "cannot open: No such file or directory", "failed"},
        {"directory", scratch.path(), "is a directory", "failed"},
        {"not a file on disk (a FIFO; NUL on Windows)", tooltest::nonRegularFile(scratch.path()),
         "is not a regular file", "failed"},
        // A form of BigTIFF the tool does not read.
        {"BigTIFF with offset size 4", file(badBigTiff),
         "a BigTIFF header with offset size 4 and reserved word 0 (8 and 0 expected)", "unsupported"},
        {"byte order IM", file(mixedMarks),
         R"(not a TIFF file: it starts with "IM", not the byte-order mark "II" or "MM")", "not a TIFF"},
        {"byte order MI", file(mixedMarksTheOtherWay),
         R"(not a TIFF file: it starts with "MI", not the byte-order mark "II" or "MM")", "not a TIFF"},
        {"a byte-order mark that is not text", file(unprintableMark),
         R"(not a TIFF file: it starts with bytes 89 50, not the byte-order mark "II" or "MM")", "not a TIFF"},
        {"text file", file(text),
         "not a TIFF file: the file starts with 68 65 6C 6C (\"hell\"), not II or MM and 42", "not a TIFF"},
        {"empty file", file({}), "not a TIFF file: the file is empty", "not a TIFF"},
        {"a file shorter than a header", file({'I', 'I'}),
         "not a TIFF file: the file is 2 bytes, shorter than a TIFF header (8 bytes)", "not a TIFF"},
    };
}

TEST(Errors, EveryCommandGivesABadFileTheSameOutcome) {
    ScratchDir scratch;
    std::vector<std::unique_ptr<TempFile>> keep;
    for (const BadFile& bad : badFiles(scratch, keep)) {
        SCOPED_TRACE(bad.label);
        const std::string stderrLine = "taglens: " + bad.path + ": " + bad.message + "\n";
        const bool failed = bad.word == "failed";
        // list, size and map say it on stderr; check and fix on stdout,
        // unless the file failed, as they say their other outcomes.
        for (const char* command : {"list", "size", "map", "check", "fix"}) {
            SCOPED_TRACE(command);
            const bool onStdout = !failed && (std::string(command) == "check" || std::string(command) == "fix");
            // Fresh files: --min-age 0 so that the settle time does not skip them first.
            std::vector<std::string> args = {command, bad.path};
            if (std::string(command) == "fix") args = {command, "--min-age", "0", bad.path};
            auto run = runTool(args);
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.out, onStdout ? bad.path + ": " + bad.message + "\n" : "");
            EXPECT_EQ(run.err, onStdout ? "" : stderrLine);
        }
        for (const char* command : {"list", "size"}) {
            SCOPED_TRACE(std::string(command) + " --json");
            auto run = runTool({command, "--json", bad.path});
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.err, stderrLine);
            EXPECT_EQ(json::parse(run.out), json::array({{{"file", bad.path}, {"error", bad.message}}}));
        }
        auto check = runTool({"check", "--json", bad.path});
        EXPECT_EQ(check.exitStatus, 1);
        EXPECT_EQ(json::parse(check.out)[0]["verdict"], bad.word);
        EXPECT_EQ(json::parse(check.out)[0]["reason"], bad.message);
        auto fix = runTool({"fix", "--json", "--min-age", "0", bad.path});
        EXPECT_EQ(fix.exitStatus, 1);
        EXPECT_EQ(json::parse(fix.out)[0]["outcome"], bad.word);
        EXPECT_EQ(json::parse(fix.out)[0]["reason"], bad.message);
    }
    // The summaries count each of them under its word.
    std::vector<std::string> all;
    for (const BadFile& bad : badFiles(scratch, keep)) all.push_back(bad.path);
    const std::pair<std::vector<std::string>, std::string> summaries[] = {
        {{"list"}, "10 files: 0 done, 6 not a TIFF, 1 unsupported, 3 failed"},
        {{"size"}, "10 files: 0 done, 6 not a TIFF, 1 unsupported, 3 failed"},
        {{"check"}, "10 files: 0 well-formed, 0 with warnings, 0 with errors, 6 not a TIFF, 1 unsupported, 3 failed"},
        {{"fix", "--min-age", "0"},
         "10 files: 0 repaired, 0 nothing to repair, 0 skipped, 6 not a TIFF, 1 unsupported, 3 failed"},
    };
    for (const auto& [command, summary] : summaries) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> args = command;
        args.insert(args.end(), all.begin(), all.end());
        auto run = runTool(args);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find("taglens: " + summary + "\n"), std::string::npos) << run.err;
    }
}

// A big-endian or BigTIFF header the file ends inside is a TIFF cut short:
// check holds one header-cut error, as for a little-endian one; the other
// commands cannot read it and fail with the reason.
TEST(Errors, AHeaderTheFileEndsInsideIsATiffCutShort) {
    const struct {
        const char* label;
        Bytes file;
        std::string reason;
        std::string finding;
    } cases[] = {
        {"big-endian", {'M', 'M', 0, 42, 0, 0}, "the file ends inside the 8-byte header",
         "the file ends after 6 bytes, inside the 8-byte header: the first IFD offset is cut"},
        {"BigTIFF", {'M', 'M', 0, 43, 0, 8, 0, 0, 0, 0}, "the file ends inside the 16-byte header",
         "the file is 10 bytes, shorter than a BigTIFF header (16 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.file);
        const std::string path = file.path();
        for (std::vector<std::string> args : {std::vector<std::string>{"list", path}, {"size", path},
                                              {"fix", "--min-age", "0", path}}) {
            SCOPED_TRACE(args[0]);
            auto run = runTool(args);
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "taglens: " + path + ": " + c.reason + "\n");
        }
        auto check = runTool({"check", "--json", path});
        EXPECT_EQ(check.exitStatus, 1);
        const json checked = json::parse(check.out)[0];
        EXPECT_EQ(checked["verdict"], "errors");
        ASSERT_EQ(checked["findings"].size(), 1u);
        EXPECT_EQ(checked["findings"][0]["code"], "header-cut");
        EXPECT_EQ(checked["findings"][0]["message"], c.finding);
    }
}

TEST(Errors, OneBadFileDoesNotStopTheOthers) {
    const std::string missing = "samples/no-such-file.tif";
    const std::string good = "samples/scan.tif";
    const std::string stderrLine = "taglens: " + missing + ": cannot open: No such file or directory\n";
    struct Case {
        std::vector<std::string> args;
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
        EXPECT_EQ(run.err, stderrLine + "taglens: 2 files: " + c.summary + "\n");
        EXPECT_EQ(run.out.rfind(c.goodOutputStart, 0), 0u) << run.out;
    }

    auto run = runTool({"size", "--json", good, missing});
    EXPECT_EQ(run.exitStatus, 1);
    json document = json::parse(run.out);
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0]["width"], 128);
    EXPECT_EQ(document[1], json({{"file", missing}, {"error", "cannot open: No such file or directory"}}));
}

TEST(Errors, UsageErrorsExitWithTwoAndTouchNoFile) {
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
        EXPECT_NE(run.err, "");
    }
}

TEST(Errors, HelpAndVersion) {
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
    for (const char* other : {"--jobs", "--recursive", "--files-from", "--json", "Every command"})
        EXPECT_EQ(run.out.find(other), std::string::npos) << other << " in\n" << run.out;
    EXPECT_NE(run.out.find("Exit status: 0 the page was written"), std::string::npos) << run.out;
}

// A first argument that is not a command is named, with the command it
// is a slip for when there is one.
TEST(Errors, AnUnknownCommandIsNamed) {
    const std::string commands =
        "The commands are list, size, fix, check and map: taglens COMMAND FILE...\n"
        "Run with --help for more information.\n";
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
