// What only POSIX has: a file that the tool may not write although the
// tests, as root, could, and file names that are not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "batch_files.h"
#include "file_contents.h"
#include "hostile_files.h"
#include "run_tool.h"
#include "sanitizers.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

tifftest::Bytes sampleBytes(const std::string& name) {
    return tifftest::fileBytes(tooltest::sourceDir() + "/samples/" + name);
}

// Read-only files, as on a read-only mount: the outcome is decided before
// anything is opened for writing, so only a file that needs the repair
// fails for want of write access. Root may write a read-only file, so as
// root the tool runs as user nobody.
TEST(Fix, ReadOnlyFilesFailOnlyWhenTheyNeedTheRepair) {
    const tifftest::Bytes pastEnd = sampleBytes("truncated-strip.tif");
    const tifftest::Bytes healthy = sampleBytes("scan.tif");
    const tifftest::Bytes bigEndian = {'M', 'M', 0, 42, 0, 0, 0, 8};
    struct Case {
        const char* label;
        const tifftest::Bytes& file;
        bool dryRun;
        int exitStatus;
        std::string out;  // after "PATH: "
        std::string err;  // after "taglens: PATH: "
    } cases[] = {
        {"needs the repair", pastEnd, false, 1, "", "cannot repair: cannot open for update: Permission denied"},
        {"needs the repair, dry run", pastEnd, true, 0,
         "StripByteCounts 900 -> 592, still fewer bytes than its rows need (900: data-short) (dry run: the file is "
         "unchanged)",
         ""},
        {"nothing to repair", healthy, false, 0, "nothing to repair (the strip ends within the file)", ""},
        {"outside the repair", bigEndian, false, 0,
         "skipped: the first IFD, at offset 8, lies past the end of the file (8 bytes)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tifftest::TempFile copy(c.file);
        ASSERT_EQ(chmod(copy.path(), 0444), 0);
        std::vector<std::string> command = {TAGLENS_TOOL, "fix", "--min-age", "0", copy.path()};
        if (c.dryRun) command.push_back("--dry-run");
        if (geteuid() == 0)
            command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});

        auto run = tooltest::runCommand(command, "/");
        if (run.exitStatus == 127 || run.err.find("error while loading shared libraries") != std::string::npos)
            GTEST_SKIP() << "cannot run the tool as an unprivileged user here: " << run.err;
        const std::string path = copy.path();
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.out, c.out.empty() ? "" : path + ": " + c.out + "\n");
        EXPECT_EQ(run.err, c.err.empty() ? "" : "taglens: " + path + ": " + c.err + "\n");
        EXPECT_EQ(copy.read(), c.file);
    }
}

// A name that is not UTF-8 keeps its bytes in JSON's fileBytes, and the
// list of them, fed back with --base64-names, reaches the same file.
TEST(Names, NotUtf8ListedToJsonAndFedBack) {
    tifftest::TempDir dir("names");
    const std::string name = dir.path() + std::string("/caf\xE9 latin1.tif");
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(sampleBytes("truncated-strip.tif").data()),
                                                 static_cast<std::streamsize>(sampleBytes("truncated-strip.tif").size()));
    auto run = tooltest::runTool({"list", "--json-lines", name});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    nlohmann::json listed = nlohmann::json::parse(run.out);
    EXPECT_EQ(listed.at("file"), dir.path() + "/caf\uFFFD latin1.tif");
    const std::string fileBytes = listed.at("fileBytes");

    // What `jq -r '.fileBytes // (.file | @base64)'` gives, one a line.
    auto dryRun = tooltest::runToolWithInput({"fix", "--dry-run", "--min-age", "0", "--json-lines", "--base64-names", "--files-from", "-"},
                                             fileBytes + "\n");
    ASSERT_EQ(dryRun.exitStatus, 0) << dryRun.err;
    nlohmann::json fixed = nlohmann::json::parse(dryRun.out);
    EXPECT_EQ(fixed.at("fileBytes"), fileBytes);
    EXPECT_EQ(fixed.at("outcome"), "repaired");

    // The same name in text to a pipe is its bytes; a valid name has no fileBytes.
    EXPECT_EQ(tooltest::runTool({"size", name}).out.rfind(name + ": ", 0), 0u);
    EXPECT_FALSE(nlohmann::json::parse(tooltest::runTool({"size", "--json-lines", "samples/scan.tif"}).out).contains("fileBytes"));
    auto notBase64 = tooltest::runToolWithInput({"size", "--base64-names", "--files-from", "-"}, "not base64!\n");
    EXPECT_EQ(notBase64.exitStatus, 1);
    EXPECT_EQ(notBase64.err, "taglens: not base64!: the list's line is not a name in base64\n");
}

// Memory that runs out inside one file fails that file alone: its error
// object in the array, the files after it done, the summary printed, in
// one process and in workers. The address space is held to 60 MB, which
// the listing of 4,096 sub-IFDs over one text needs more than.
TEST(Memory, RunningOutFailsThatFileAlone) {
    if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    tifftest::TempFile small(sampleBytes("scan.tif"));
    tifftest::TempFile hostile(tifftest::hostile::subIfdsOverOneText(4096));
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        auto run = tooltest::runCommand({"prlimit", "--as=62914560", TAGLENS_TOOL, "list", "--json", "--jobs", jobs,
                                         small.path(), hostile.path(), small.path()});
        if (run.exitStatus == 127) GTEST_SKIP() << "no prlimit here: " << run.err;
        EXPECT_EQ(run.exitStatus, 1);
        nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_EQ(listing.size(), 3u) << run.out.substr(0, 300);
        EXPECT_TRUE(listing[0].contains("ifds"));
        EXPECT_EQ(listing[1].value("error", ""), "ran out of memory on this file");
        EXPECT_TRUE(listing[2].contains("ifds"));
        EXPECT_EQ(run.err, "taglens: " + std::string(hostile.path()) +
                               ": ran out of memory on this file\ntaglens: 3 files: 2 done, 1 failed\n");
    }
}

// SIGTERM stops the file in flight at its next IFD, which says it was cut,
// and no file after it starts; what the file's listing printed until then
// is out, from a worker too: 4,096 IFDs of 65,535 entries, whose 4,000,000
// entries up to the entry bound take half a minute.
TEST(Interrupts, SigtermStopsTheFileInFlight) {
    tifftest::TempFile endless(tifftest::hostile::sharedEntryTable(4096));
    tifftest::TempFile small(sampleBytes("scan.tif"));
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        tifftest::TempFile out(tifftest::Bytes{});
        const std::string script = std::string(TAGLENS_TOOL) + " list --csv --jobs " + jobs + " " +
                                   endless.path() + " " + small.path() + " >" + out.path() +
                                   " & pid=$!; sleep 1; kill -TERM $pid; wait $pid";
        auto run = tooltest::runCommand({"sh", "-c", script});
        EXPECT_EQ(run.exitStatus, 143);
        // The rows up to the cut, each whole.
        const tifftest::Bytes rows = out.read();
        EXPECT_GT(rows.size(), 100000u);
        EXPECT_EQ(rows.back(), '\n');
        EXPECT_NE(run.err.find(std::string(endless.path()) + ": listing stopped after "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" entries: interrupted\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("interrupted, no further file was started"), std::string::npos) << run.err;
    }
}

// SIGTERM stops check and map at the next IFD of the file in flight too,
// in the main chain and among sub-IFDs: 4,096 IFDs of 65,535 entries, all
// of which --max-entries 0 lets a check visit (some fifteen seconds), are
// cut after a second, well inside. The file's verdict is "interrupted",
// never a passing word, with a check-limit finding that names the IFD the
// check stopped before; the map of the part checked says it was cut; no
// file after it starts.
TEST(Interrupts, SigtermStopsTheCheckAndTheMapInFlight) {
    using tifftest::hostile::SharedEntries;
    tifftest::TempFile chain(tifftest::hostile::sharedEntryTable(4096, SharedEntries::kShortsInTheirField));
    tifftest::TempFile subIfds(tifftest::hostile::sharedEntryTableAsSubIfds(4096, SharedEntries::kShortsInTheirField));
    tifftest::TempFile small(sampleBytes("scan.tif"));
    const std::string stoppedBefore = "the check was interrupted before IFD ";
    struct Case {
        std::string arguments;  // after "taglens"
        const tifftest::TempFile& file;
        std::string verdict;  // where the file's output says it (the map: its verdict)
        std::string stopped;  // the check-limit finding up to the IFD's number
    } cases[] = {
        {"check --jobs 1", chain, ": interrupted (not a full check): ", stoppedBefore},
        {"check --jobs 2", chain, ": interrupted (not a full check): ", stoppedBefore},
        {"check --jobs 1", subIfds, ": interrupted (not a full check): ", stoppedBefore + "1 / SubIFD "},
        {"check --json --jobs 1", chain, "interrupted", stoppedBefore},
        {"check --json --summary-by-code --jobs 2", chain, "interrupted", stoppedBefore},
        {"map", chain, "<span class=\"verdict verdict-interrupted\" id=\"verdict\">interrupted (not a full check): ",
         stoppedBefore},
    };
    for (const Case& c : cases) {
        const std::string name = c.file.path();
        SCOPED_TRACE(c.arguments + " " + name);
        const bool map = c.arguments == "map";
        const bool json = c.arguments.find("--json") != std::string::npos;
        tifftest::TempFile out(tifftest::Bytes{});
        const std::string script = std::string(TAGLENS_TOOL) + " " + c.arguments + " --max-entries 0 " + name +
                                   (map ? "" : " " + std::string(small.path())) + " >" + out.path() +
                                   " & pid=$!; sleep 1; kill -TERM $pid; wait $pid";
        auto run = tooltest::runCommand({"sh", "-c", script});
        EXPECT_EQ(run.exitStatus, 143);
        const tifftest::Bytes bytes = out.read();
        const std::string text(bytes.begin(), bytes.end());
        if (json) {
            nlohmann::json files = nlohmann::json::parse(text, nullptr, false);  // the array closed
            ASSERT_TRUE(files.is_array()) << text.substr(0, 300);
            EXPECT_EQ(files.at(0).value("verdict", ""), c.verdict);
            EXPECT_NE(files.at(0).value("reason", ""), "");
            if (c.arguments.find("--summary-by-code") != std::string::npos) {
                EXPECT_EQ(files.back()["summary"]["outcomes"].value("interrupted", 0), 1) << files.back();
            }
        } else if (!map) {
            EXPECT_EQ(text.rfind(name + c.verdict, 0), 0u) << text.substr(0, 300);
        } else {
            EXPECT_NE(text.find(c.verdict), std::string::npos) << text.substr(0, 300);
            EXPECT_NE(text.find("<strong>The map was cut:</strong>"), std::string::npos);
            EXPECT_EQ(text.substr(text.size() - 8), "</html>\n");
        }
        // Where the check stopped: past the first IFD, far from the last.
        const std::size_t at = text.find(c.stopped);
        ASSERT_NE(at, std::string::npos) << text.substr(0, 300);
        const unsigned long before = std::stoul(text.substr(at + c.stopped.size(), 8));
        EXPECT_GT(before, 1u);
        EXPECT_LT(before, 4000u);
        if (c.arguments.find("--jobs 1") != std::string::npos) {
            EXPECT_EQ(text.find(small.path()), std::string::npos) << "a file after the cut was started";
        }
        const std::string said = map ? "taglens: " + name + ": interrupted: the map shows only the part checked\n"
                                     : " 1 interrupted, 0 failed; interrupted, no further file was started\n";
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
}

// A --files-from line without an end is bounded: the error names its
// number, not its text; a NUL inside a newline-separated line fails that
// line, and the lines after it are still read.
TEST(FilesFrom, LinesAreBoundedAndHoldNoNul) {
    tifftest::TempFile small(sampleBytes("scan.tif"));
    const std::string good = std::string(small.path()) + "\n";
    struct Case {
        std::string list;
        std::string error;  // after "taglens: LIST: "
    } cases[] = {
        {good + std::string(300000, 'a') + "\n" + good, "line 2 of the list is longer than 131072 bytes"},
        {good + std::string(300000, 'a'), "line 2 of the list is longer than 131072 bytes"},
        {good + std::string(small.path()) + std::string(1, '\0') + "innocent.tif\n" + good,
         "line 2 of the list holds a NUL byte (--null separates names by NULs)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        tifftest::TempFile list(tifftest::Bytes(c.list.begin(), c.list.end()));
        auto run = tooltest::runTool({"size", "--files-from", list.path()});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find("taglens: " + std::string(list.path()) + ": " + c.error + "\n"), std::string::npos)
            << run.err.substr(0, 400);
        EXPECT_LT(run.err.size(), 1000u);  // no line's text echoed
        const std::size_t sizes = std::count(c.list.begin(), c.list.end(), '\n') + (c.list.back() != '\n');
        EXPECT_EQ(tooltest::lines(run.out).size(), sizes - 1) << run.out;
    }
}

}  // namespace
