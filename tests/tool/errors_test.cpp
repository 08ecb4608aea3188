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

struct BadFile {
    const char* label;
    std::string path;
    std::string message;
    // A file the repair does not read (big-endian, BigTIFF, not a TIFF):
    // fix skips it rather than failing.
    bool outsideTheRepair = false;
    // What check says on stdout: "" for a file it cannot read (the
    // message on stderr, exit 1), else the verdict line's end.
    std::string checkSays = "";
    int checkExit = 1;
};

std::vector<BadFile> badFiles(const ScratchDir& scratch, std::vector<std::unique_ptr<TempFile>>& keep) {
    auto file = [&](const Bytes& bytes) {
        keep.push_back(std::make_unique<TempFile>(bytes));
        return std::string(keep.back()->path());
    };
    const Bytes bigEndian = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
    const Bytes bigTiff = {'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes mixedMarks = {'I', 'M', 42, 0, 8, 0, 0, 0, 0, 0};
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    return {
        {"missing file", scratch.path() + "/missing.tif", "cannot open: No such file or directory"},
        {"directory", scratch.path(), "is a directory"},
        {"not a file on disk (a FIFO; NUL on Windows)", tooltest::nonRegularFile(scratch.path()),
         "is not a regular file"},
        {"big-endian TIFF", file(bigEndian), "big-endian TIFF files are not supported", true,
         "not checked: big-endian TIFF files are not supported", 0},
        {"byte order neither II nor MM", file(mixedMarks), "big-endian TIFF files are not supported", true,
         "not checked: big-endian TIFF files are not supported", 0},
        {"BigTIFF", file(bigTiff), "BigTIFF files are not supported", true,
         "not checked: BigTIFF files are not supported", 0},
        {"text file", file(text), "not a TIFF file", true,
         "1 error, 0 warnings\n  error    not-tiff  header, offset 0, 8 bytes: the file starts with 68 65 6C 6C "
         "(\"hell\"), not a TIFF header"},
        {"empty file", file({}), "not a TIFF file: the file is empty", true,
         "1 error, 0 warnings\n  error    not-tiff  header, offset 0: the file is empty"},
        {"a file shorter than a header", file({'I', 'I'}),
         "not a TIFF file: the file is 2 bytes, shorter than a TIFF header (8 bytes)", true,
         "1 error, 0 warnings\n  error    not-tiff  header, offset 0, 2 bytes: the file is 2 bytes, shorter than "
         "a TIFF header (8 bytes)"},
    };
}

TEST(Errors, EveryCommandSaysWhatIsWrongWithTheFile) {
    ScratchDir scratch;
    std::vector<std::unique_ptr<TempFile>> keep;
    for (const BadFile& bad : badFiles(scratch, keep)) {
        SCOPED_TRACE(bad.label);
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
        if (bad.outsideTheRepair) {
            EXPECT_EQ(fix.exitStatus, 0);
            EXPECT_EQ(fix.out, bad.path + ": skipped: " + bad.message + "\n");
            EXPECT_EQ(fix.err, "");
        } else {
            EXPECT_EQ(fix.exitStatus, 1);
            EXPECT_EQ(fix.out, "");
            EXPECT_EQ(fix.err, stderrLine);
        }
        auto check = runTool({"check", bad.path});
        EXPECT_EQ(check.exitStatus, bad.checkExit);
        if (bad.checkSays.empty()) {
            EXPECT_EQ(check.out, "");
            EXPECT_EQ(check.err, stderrLine);
        } else {
            EXPECT_EQ(check.out, bad.path + ": " + bad.checkSays + "\n");
            EXPECT_EQ(check.err, "");
        }
        // No page for a file check cannot read or that is no TIFF; the reason on stderr.
        auto map = runTool({"map", bad.path});
        EXPECT_EQ(map.exitStatus, 1);
        EXPECT_EQ(map.out, "");
        const bool notChecked = bad.checkExit == 0;
        // (a file no TIFF at all: what check's not-tiff says after the message)
        EXPECT_EQ(map.err.rfind("taglens: " + bad.path + ": " + (notChecked ? "not checked: " : "") + bad.message, 0),
                  0u)
            << map.err;
        for (const char* command : {"list", "size"}) {
            SCOPED_TRACE(std::string(command) + " --json");
            auto run = runTool({command, "--json", bad.path});
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_EQ(run.err, stderrLine);
            EXPECT_EQ(json::parse(run.out), json::array({{{"file", bad.path}, {"error", bad.message}}}));
        }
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
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--help"}, {"list", "--help"}, {"size", "--help"}, {"fix", "--help"}}) {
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

}  // namespace
