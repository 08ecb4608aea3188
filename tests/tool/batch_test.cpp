// Batches: the inputs beyond the command line (--recursive, --all-files,
// --files-from with newline and NUL lists and stdin), --jobs giving what
// one process gives byte for byte, --json-lines, and the summary line.
// Each test works in a scratch directory with relative paths, so outputs
// compare as text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <utility>

#include "batch_files.h"
#include "file_contents.h"
#include "golden.h"
#include "hostile_files.h"
#include "run_tool.h"
#include "sanitizers.h"
#include "scratch_dir.h"
#include "tiff_builder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tifftest::Bytes;
using tifftest::TiffBuilder;
using tooltest::runTool;
using tooltest::runToolWithInput;
using tooltest::ScratchDir;
using tooltest::imageOfWidth;
using tooltest::lines;
using tooltest::sizeLine;
using tooltest::writeFile;

// A directory gives its entries in an order of its own: compare as sets.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> result = lines(text);
    std::sort(result.begin(), result.end());
    return result;
}

std::string missingLine(const std::string& path) {
    return "taglens: " + path + ": cannot open: No such file or directory";
}

// A shell function: kill_worker_holding FILE kills the first worker of
// the tool $tool found with FILE open, and names it in $killed. It looks
// a hundred times a second with the shell's own test of the same file
// (-ef): a loop of ls and grep without a pause took a core from the tool
// and its workers, several times their own work under the sanitizers.
const std::string kKillWorkerHolding =
    "kill_worker_holding() {\n"
    "  killed=\n"
    "  while [ -z \"$killed\" ]; do\n"
    "    workers=\n"
    "    { read -r workers < /proc/$tool/task/$tool/children; } 2>/dev/null\n"
    "    for w in $workers; do\n"
    "      for fd in /proc/$w/fd/*; do\n"
    "        if [ -z \"$killed\" ] && [ \"$fd\" -ef \"$1\" ]; then kill -KILL $w; killed=$w; fi\n"
    "      done\n"
    "    done\n"
    "    [ -n \"$killed\" ] || sleep 0.01\n"
    "  done\n"
    "}\n";

// tree/
//   upper.TIF           width 1
//   sub/lower.tiff      width 2
//   sub/deeper/mixed.Tif width 3
//   sub/image.tif.bak   width 4 (not a .tif name)
//   sub/notes.txt       text
//   linked -> sub       a symlinked directory: not followed
//   alias.tif -> sub/lower.tiff
//   broken.tif -> nowhere
class BatchInputs : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path tree = fs::path(scratch.path()) / "tree";
        writeFile(tree / "upper.TIF", imageOfWidth(1));
        writeFile(tree / "sub/lower.tiff", imageOfWidth(2));
        writeFile(tree / "sub/deeper/mixed.Tif", imageOfWidth(3));
        writeFile(tree / "sub/image.tif.bak", imageOfWidth(4));
        writeFile(tree / "sub/notes.txt", {'h', 'i', '\n'});
        fs::create_directory_symlink("sub", tree / "linked");
        fs::create_symlink("sub/lower.tiff", tree / "alias.tif");
        fs::create_symlink("nowhere", tree / "broken.tif");
    }

    ScratchDir scratch;
};

TEST_F(BatchInputs, RecursiveWalk) {
    const std::vector<std::string> tiffNames = {
        sizeLine("tree/alias.tif", 2), sizeLine("tree/sub/deeper/mixed.Tif", 3),
        sizeLine("tree/sub/lower.tiff", 2), sizeLine("tree/upper.TIF", 1)};
    std::vector<std::string> everyFile = tiffNames;
    everyFile.push_back(sizeLine("tree/sub/image.tif.bak", 4));
    std::sort(everyFile.begin(), everyFile.end());
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> out;  // sorted
        std::vector<std::string> err;  // sorted, then the summary
        int exitStatus = 1;
    } cases[] = {
        {{"size", "--recursive", "tree"}, tiffNames, {missingLine("tree/broken.tif"), "taglens: 5 files: 4 done, 1 failed"}},
        {{"size", "-r", "--all-files", "tree/"},
         everyFile,
         {missingLine("tree/broken.tif"), "taglens: tree/sub/notes.txt: not a TIFF file: the file is 3 bytes, shorter than a TIFF header (8 bytes)",
          "taglens: 7 files: 5 done, 1 not a TIFF, 1 failed"}},
        // A directory named on the command line is walked, symlink or not.
        {{"size", "-r", "tree/linked"},
         {sizeLine("tree/linked/deeper/mixed.Tif", 3), sizeLine("tree/linked/lower.tiff", 2)},
         {"taglens: 2 files: 2 done, 0 failed"},
         0},
        {{"size", "tree"}, {}, {"taglens: tree: is a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto run = runTool(c.args, scratch.path());
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(sortedLines(run.out), c.out);
        std::vector<std::string> err = lines(run.err);
        ASSERT_FALSE(err.empty());
        std::sort(err.begin(), err.end() - (c.err.size() > 1 ? 1 : 0));
        EXPECT_EQ(err, c.err);
    }
}

TEST_F(BatchInputs, FilesFromLists) {
    // A name with a newline in it can only come through a NUL-separated list.
    writeFile(fs::path(scratch.path()) / "tree/new\nline.tif", imageOfWidth(5));
    const std::string newlineList = "tree/upper.TIF\n\ntree/sub/lower.tiff\n";
    const std::string nulList = std::string("tree/new\nline.tif\0tree/upper.TIF\0", 33);
    std::ofstream(fs::path(scratch.path()) / "list.txt") << newlineList;
    std::ofstream(fs::path(scratch.path()) / "list.nul", std::ios::binary) << nulList;

    const std::string upper = sizeLine("tree/upper.TIF", 1) + "\n";
    const std::string lower = sizeLine("tree/sub/lower.tiff", 2) + "\n";
    const std::string newline = sizeLine("tree/new\nline.tif", 5) + "\n";
    struct Case {
        std::vector<std::string> args;
        std::string input;  // on stdin
        std::string out;
        int exitStatus;
        std::string err;
    } cases[] = {
        {{"size", "--files-from", "list.txt"}, "", upper + lower, 0, "taglens: 2 files: 2 done, 0 failed\n"},
        {{"size", "--files-from", "-"}, newlineList, upper + lower, 0, "taglens: 2 files: 2 done, 0 failed\n"},
        {{"size", "-0", "--files-from", "list.nul"}, "", newline + upper, 0, "taglens: 2 files: 2 done, 0 failed\n"},
        {{"size", "--null", "--files-from", "-", "-j", "2"}, nulList, newline + upper, 0,
         "taglens: 2 files: 2 done, 0 failed\n"},
        // FILE arguments first, then the list.
        {{"size", "tree/sub/lower.tiff", "--files-from", "-"}, "tree/upper.TIF\n", lower + upper, 0,
         "taglens: 2 files: 2 done, 0 failed\n"},
        // With --recursive a listed directory is walked.
        {{"size", "-r", "--files-from", "-"}, "tree/sub/deeper\n", sizeLine("tree/sub/deeper/mixed.Tif", 3) + "\n", 0,
         ""},
        {{"size", "--files-from", "no-such-list"}, "", "", 1,
         "taglens: no-such-list: cannot read the list of files: No such file or directory\n"},
        {{"size", "--files-from", "tree"}, "", "", 1, "taglens: tree: cannot read the list of files: is a directory\n"},
        // An empty list is not an error, but it is said.
        {{"size", "--files-from", "-"}, "", "", 0, "taglens: no files to work on: the inputs named none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto run = runToolWithInput(c.args, c.input, scratch.path());
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// As root the tool runs as user nobody, for whom a mode 000 directory is unreadable.
// A command that writes keeps its writes in the trees named: in a walk of
// fix, a symlink to a file outside them is skipped unless
// --follow-symlinks-out says otherwise; a link to a file inside is that
// file. Read-only commands, and a link named on the command line, follow
// links wherever they lead.
TEST(BatchSymlinksOut, FixDoesNotWriteThroughALinkOutOfTheTree) {
    // One strip at 38: 900 bytes claimed, 100 present.
    const Bytes needsRepair = TiffBuilder()
                                  .ifd()
                                  .longValue(tifftest::kStripOffsets, 38)
                                  .longValue(tifftest::kStripByteCounts, 900)
                                  .trailer(Bytes(100, 0x55))
                                  .build();
    const std::string skipped =
        "tree/out.tif: skipped: a symlink to a file outside the directories named (--follow-symlinks-out follows it)";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> out;  // sorted
        bool outsideRepaired;
    } cases[] = {
        {{"fix", "--min-age", "0", "-r", "tree"},
         {"tree/a.tif: StripByteCounts 900 -> 100", "tree/in.tif: StripByteCounts 900 -> 100", skipped},
         false},
        {{"fix", "--min-age", "0", "-r", "tree", "-j", "2"},
         {"tree/a.tif: StripByteCounts 900 -> 100", "tree/in.tif: StripByteCounts 900 -> 100", skipped},
         false},
        {{"fix", "--min-age", "0", "-r", "--follow-symlinks-out", "tree"},
         {"tree/a.tif: StripByteCounts 900 -> 100", "tree/in.tif: StripByteCounts 900 -> 100",
          "tree/out.tif: StripByteCounts 900 -> 100"},
         true},
        // Named on the command line, the link is the file the user means.
        {{"fix", "--min-age", "0", "-r", "tree/out.tif"}, {"tree/out.tif: StripByteCounts 900 -> 100"}, true},
        // The files check reads (their findings are check's to say).
        {{"check", "-r", "--quiet", "--no-summary", "tree"}, {"tree/a.tif", "tree/in.tif", "tree/out.tif"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ScratchDir scratch;
        const fs::path root(scratch.path());
        writeFile(root / "tree/a.tif", needsRepair);
        writeFile(root / "tree/sub/b.data", needsRepair);
        writeFile(root / "outside/c.data", needsRepair);
        fs::create_symlink("sub/b.data", root / "tree/in.tif");
        fs::create_symlink("../outside/c.data", root / "tree/out.tif");
        for (const char* file : {"tree/a.tif", "tree/sub/b.data", "outside/c.data"})
            fs::last_write_time(root / file, fs::file_time_type::clock::now() - std::chrono::hours(1));
        auto run = runTool(c.args, scratch.path());
        std::vector<std::string> out = sortedLines(run.out);
        if (c.args[0] == "check") {
            out.erase(std::remove_if(out.begin(), out.end(),
                                     [](const std::string& line) { return line.rfind("  ", 0) == 0; }),
                      out.end());
            for (std::string& line : out) line = line.substr(0, line.find(':'));
        }
        EXPECT_EQ(out, c.out) << run.err;
        const Bytes outsideNow = tifftest::fileBytes(root / "outside/c.data");
        EXPECT_EQ(outsideNow != needsRepair, c.outsideRepaired);
    }
}

TEST_F(BatchInputs, UnreadableDirectoryIsReportedAndTheWalkGoesOn) {
    const fs::path locked = fs::path(scratch.path()) / "tree/sub/locked";
    writeFile(locked / "hidden.tif", imageOfWidth(9));
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    std::vector<std::string> command = {TAGLENS_TOOL, "size", "-r", "tree/sub"};
    if (geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});

    auto run = tooltest::runCommand(command, scratch.path());
    chmod(locked.c_str(), 0700);
    if (run.exitStatus == 127 || run.err.find("error while loading shared libraries") != std::string::npos)
        GTEST_SKIP() << "cannot run the tool as an unprivileged user here: " << run.err;
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(sortedLines(run.out),
              (std::vector<std::string>{sizeLine("tree/sub/deeper/mixed.Tif", 3), sizeLine("tree/sub/lower.tiff", 2)}));
    std::vector<std::string> err = lines(run.err);
    EXPECT_EQ(err, (std::vector<std::string>{"taglens: tree/sub/locked: cannot read the directory: Permission denied",
                                             "taglens: 3 files: 2 done, 1 failed"}));

    // In JSON and CSV the directory is an object or a row too, one for
    // each entry counted, as a file that cannot be read is (list's CSV has
    // rows of entries only: none for either).
    const std::string reason = "cannot read the directory: Permission denied";
    struct OutputCase {
        std::vector<std::string> args;
        std::string line;  // the directory's, in the output
        std::size_t lines;  // of the whole output
    } outputCases[] = {
        {{"list", "--json-lines"}, R"({"file":"tree/sub/locked","error":")" + reason + R"("})", 3},
        {{"size", "--json-lines"}, R"({"file":"tree/sub/locked","error":")" + reason + R"("})", 3},
        {{"size", "--csv"}, "tree/sub/locked,,,,,,,,," + reason, 4},
        {{"check", "--json-lines"},
         R"({"file":"tree/sub/locked","verdict":"failed","reason":")" + reason +
             R"(","errors":0,"warnings":0,"fixable":false,"findings":[],"notListed":{}})",
         3},
        {{"check", "--csv"}, "tree/sub/locked,,failed," + reason + ",0,0,false,", 4},
        {{"fix", "--min-age", "0", "--json-lines"},
         R"({"file":"tree/sub/locked","outcome":"failed","reason":")" + reason +
             R"(","oldStripByteCounts":null,"newStripByteCounts":null,"dryRun":false})",
         3},
        {{"fix", "--min-age", "0", "--csv"}, "tree/sub/locked,,failed," + reason + ",,,false,", 4},
    };
    for (const OutputCase& c : outputCases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The user-switching prefix and the tool, then this command.
        std::vector<std::string> outputCommand(command.begin(), command.end() - 3);
        outputCommand.insert(outputCommand.end(), c.args.begin(), c.args.end());
        outputCommand.insert(outputCommand.end(), {"-r", "tree/sub"});
        chmod(locked.c_str(), 0);
        auto outputRun = tooltest::runCommand(outputCommand, scratch.path());
        chmod(locked.c_str(), 0700);
        std::vector<std::string> printed = lines(outputRun.out);
        EXPECT_EQ(printed.size(), c.lines) << outputRun.out;
        EXPECT_NE(std::find(printed.begin(), printed.end(), c.line), printed.end()) << outputRun.out;
        EXPECT_EQ(outputRun.exitStatus, 1);
    }
}

// Good and bad files mixed, some named twice: every command and output
// gives the same bytes and exit status in worker processes as in one.
TEST(BatchJobs, WorkersPrintWhatOneProcessPrints) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        std::string name = "f" + std::to_string(i);
        switch (i % 5) {
            case 0: writeFile(dir / (name + ".tif"), imageOfWidth(static_cast<std::uint16_t>(i))); break;
            case 1: writeFile(dir / (name + ".tif"), {'I', 'I', 42, 0}); break;  // cut off
            case 2: break;                                                         // missing
            case 3: writeFile(dir / (name + ".tif"), {'M', 'M', 0, 42, 0, 0, 0, 8}); break;
            case 4:
                writeFile(dir / (name + ".tif"), TiffBuilder()
                                                     .ifd()
                                                     .longValue(tifftest::kStripOffsets, 8)
                                                     .longValue(tifftest::kStripByteCounts, 5000)
                                                     .build());
                break;
        }
        files.push_back(name + ".tif");
    }
    for (const std::string& sample : tooltest::sampleFiles()) files.push_back(tooltest::sourceDir() + "/" + sample);
    files.push_back("f0.tif");
    files.push_back(".");

    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"list", "--json"}, {"size", "--json-lines"}, {"size", "--ifds", "3"},
        {"fix", "--dry-run", "--min-age", "0"}, {"fix", "--dry-run", "--min-age", "0", "--json"},
    };
    tooltest::expectWorkersGiveWhatOneProcessGives(commands, files, scratch.path(), {"4", "0"});
}

// A slow file ahead of hundreds of quick ones fills the window of results
// waiting to be printed; the batch must still go on to the end. (The slow
// file: a listing of 65,535 entries, declared in a 10-byte file and read
// as zeros.)
TEST(BatchJobs, ASlowFileHoldsUpThePrintingButNotTheBatch) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    writeFile(dir / "slow.tif", tifftest::cat({tifftest::header(8), tifftest::le16(0xFFFF)}));
    std::string list = "slow.tif\n";
    for (int i = 0; i < 600; ++i) {
        std::string name = "quick" + std::to_string(i) + ".tif";
        writeFile(dir / name, imageOfWidth(1));
        list += name + "\n";
    }
    std::ofstream(dir / "list.txt") << list;
    auto run = tooltest::runCommand({"timeout", "60", TAGLENS_TOOL, "list", "-j", "2", "--files-from", "list.txt"},
                                    scratch.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, runTool({"list", "--files-from", "list.txt"}, scratch.path()).out);
    // The slow file's IFD is cut by its end, which list says on stderr.
    EXPECT_EQ(run.err,
              "taglens: slow.tif: warning: IFD 1 at offset 8 is cut by the end of the file: it needs 786,426 bytes, "
              "the file has 2 from there\n"
              "taglens: 601 files: 601 done, 0 failed\n");
}

// Workers killed while the first (slow) file is out: that file fails with
// the reason, every other file is still done (here, once no worker is
// left) and the run ends with status 1.
TEST(BatchJobs, KilledWorkersFailTheirFileAndTheRestIsStillDone) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    writeFile(dir / "slow.tif", tifftest::cat({tifftest::header(8), tifftest::le16(0xFFFF)}));
    std::string list = "slow.tif\n";
    for (int i = 0; i < 300; ++i) {
        std::string name = "quick" + std::to_string(i) + ".tif";
        writeFile(dir / name, imageOfWidth(1));
        list += name + "\n";
    }
    std::ofstream(dir / "list.txt") << list;
    const std::string script = std::string(TAGLENS_TOOL) +
                               " list -j 2 --files-from list.txt > out.txt 2> err.txt & tool=$!\n"
                               "workers=/proc/$tool/task/$tool/children\n"
                               "while [ \"$(wc -w < $workers)\" -lt 2 ]; do sleep 0.001; done\n"
                               "kill -KILL $(cat $workers)\n"
                               "wait $tool\n";
    auto run = tooltest::runCommand({"timeout", "60", "sh", "-c", script}, scratch.path());
    auto contents = [&](const char* name) { return tifftest::fileText(dir / name); };
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    std::vector<std::string> err = lines(contents("err.txt"));
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.front(), "taglens: slow.tif: the worker process ended while on this file");
    const std::string out = contents("out.txt");
    std::size_t listed = 0;
    for (std::size_t at = out.find("\n  header"); at != std::string::npos; at = out.find("\n  header", at + 1)) ++listed;
    const std::size_t failed = err.size() - 1;  // all but the summary
    EXPECT_EQ(listed + failed, 301u);
    EXPECT_EQ(err.back(), "taglens: 301 files: " + std::to_string(listed) + " done, " + std::to_string(failed) + " failed");
}

// A worker killed in the middle of a long listing that is on stdout
// already: what was printed is closed as a cut closes it in each style,
// the file after it is still listed and the run fails. The output is byte
// for byte that of one process whose entry bound cuts the file where the
// worker's text ended (the same IFDs), but for the reason: the last line
// of text, JSON's "error" after "listedEntries", the CSV error row. The
// long listing: 4,096 IFDs over one table of 65,535 entries, whose first
// turn of IFDs is tens of megabytes of text; the worker killed is the one
// that holds it open.
TEST(BatchJobs, AWorkerKilledMidFileLeavesEveryOutputStyleWhole) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    writeFile(dir / "long.tif", tifftest::hostile::sharedEntryTable(4096));
    writeFile(dir / "small.tif", imageOfWidth(3));
    const std::string ended = "the worker process ended while on this file";
    auto contents = [&](const char* name) {
        // Read whole at once: the listings are tens of megabytes.
        std::ifstream in(dir / name, std::ios::binary | std::ios::ate);
        std::string text(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0).read(text.data(), static_cast<std::streamsize>(text.size()));
        return text;
    };
    // The number after `mark` in `text` (its thousands' commas dropped).
    auto numberAfter = [](const std::string& text, const std::string& mark) {
        std::string digits;
        const std::size_t found = text.find(mark);
        if (found == std::string::npos) return digits;
        for (std::size_t at = found + mark.size(); at < text.size() && (std::isdigit(text[at] & 0xFF) || text[at] == ',');
             ++at)
            if (text[at] != ',') digits += text[at];
        return digits;
    };
    const std::string boundCut = "listing stopped after N entries (--max-entries N raises the bound, 0 lifts it)";
    struct Case {
        const char* style;
        // The entries the worker's text holds, as the output says.
        std::function<std::string(const std::string& out)> listed;
        // What the bound's cut says, and what the worker's says instead.
        std::function<std::pair<std::string, std::string>(const std::string& entries)> marks;
    } cases[] = {
        {"",
         [&](const std::string& out) { return numberAfter(out, "\n  stopped after "); },
         [&](const std::string&) {
             return std::make_pair(std::string(" entries (--max-entries)\n"), " entries (" + ended + ")\n");
         }},
        {"--json",
         [&](const std::string& out) { return numberAfter(out, "\"listedEntries\": "); },
         [&](const std::string& entries) {
             const std::string listed = "\"listedEntries\": " + entries;
             return std::make_pair(listed + "\n", listed + ",\n    \"error\": \"" + ended + "\"\n");
         }},
        {"--json-lines",
         [&](const std::string& out) { return numberAfter(out, "\"listedEntries\":"); },
         [&](const std::string& entries) {
             const std::string listed = "\"listedEntries\":" + entries;
             return std::make_pair(listed + "}", listed + ",\"error\":\"" + ended + "\"}");
         }},
        {"--csv",
         [&](const std::string& out) {
             std::size_t rows = 0;
             for (std::size_t at = out.find("\nlong.tif,"); at != std::string::npos; at = out.find("\nlong.tif,", at + 1))
                 ++rows;
             return std::to_string(rows - 1);  // all but the error row
         },
         [&](const std::string& entries) {
             std::string cut = boundCut;
             cut.replace(cut.find('N'), 1, entries);
             return std::make_pair(",\"" + cut + "\"\n", "," + ended + "\n");
         }},
    };
    // The styles run side by side, each in files of its number: first the
    // runs whose worker is killed, then the bounded runs in one process.
    const std::string tool = TAGLENS_TOOL;
    std::string killing =
        kKillWorkerHolding +
        "cut() {\n"
        "  : > out$1.txt\n"
        "  " + tool + " list $2 -j 2 long.tif small.tif > out$1.txt 2> err$1.txt & tool=$!\n"
        "  while [ ! -s out$1.txt ]; do sleep 0.01; done\n"
        "  kill_worker_holding long.tif\n"
        "  wait $tool; echo $? > status$1.txt\n"
        "}\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        killing += "cut " + std::to_string(i) + " '" + cases[i].style + "' &\n";
    auto run = tooltest::runCommand({"timeout", "60", "sh", "-c", killing + "wait\n"}, scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    std::vector<std::string> outs, entries;
    std::string bounding;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string n = std::to_string(i);
        outs.push_back(contents(("out" + n + ".txt").c_str()));
        entries.push_back(cases[i].listed(outs.back()));
        bounding += tool + " list " + cases[i].style + " --max-entries " + (entries.back().empty() ? "1" : entries.back()) +
                    " long.tif small.tif > bound" + n + ".txt 2> /dev/null &\n";
    }
    run = tooltest::runCommand({"timeout", "60", "sh", "-c", bounding + "wait\n"}, scratch.path());
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(*c.style ? c.style : "text");
        const std::string n = std::to_string(i);
        const std::string& out = outs[i];
        EXPECT_EQ(contents(("status" + n + ".txt").c_str()), "1\n");
        EXPECT_EQ(contents(("err" + n + ".txt").c_str()),
                  "taglens: long.tif: " + ended + "\ntaglens: 2 files: 1 done, 1 failed\n");
        ASSERT_FALSE(entries[i].empty()) << out.substr(out.size() - std::min<std::size_t>(out.size(), 500));
        ASSERT_GT(std::stoull(entries[i]), 0u);

        std::string expected = contents(("bound" + n + ".txt").c_str());
        const auto [boundMark, workerMark] = c.marks(entries[i]);
        const std::size_t mark = expected.find(boundMark);
        ASSERT_NE(mark, std::string::npos) << boundMark;
        expected.replace(mark, boundMark.size(), workerMark);
        // Compared by hand: a failure prints where they part, not megabytes
        // (found only then: a search byte by byte through tens of megabytes
        // is slow in the test's unoptimised code).
        if (out == expected) continue;
        const auto parted = std::mismatch(out.begin(), out.end(), expected.begin(), expected.end());
        const auto at = static_cast<std::size_t>(parted.first - out.begin());
        ADD_FAILURE() << "they part at byte " << at << " of " << out.size() << ": "
                      << out.substr(at - std::min<std::size_t>(at, 200), 400) << "\n---\n"
                      << expected.substr(at - std::min<std::size_t>(at, 200), 400);
    }
}

// A worker killed while its file waits behind an earlier one, its pieces
// held by the tool (past a megabyte in the spool's temporary file, which
// the tool's open deleted file shows): that file comes in its turn, its
// text closed as a cut closes it, as one process bounded there gives it
// but for the reason. SIGTERM then ends the earlier file at its next IFD.
TEST(BatchJobs, AWorkerKilledWhileItsFileWaitsLeavesThatFileWhole) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    writeFile(dir / "first.tif", tifftest::hostile::sharedEntryTable(4096));
    writeFile(dir / "waiting.tif", tifftest::hostile::sharedEntryTable(4096));
    const std::string ended = "the worker process ended while on this file";
    const std::string script =
        kKillWorkerHolding + ": > out.txt\n" + std::string(TAGLENS_TOOL) +
        " list --json-lines -j 2 first.tif waiting.tif > out.txt 2> err.txt & tool=$!\n"
        "until ls -l /proc/$tool/fd 2>/dev/null | grep -q '(deleted)'; do sleep 0.01; done\n"
        "kill_worker_holding waiting.tif\n"
        "kill -TERM $tool; wait $tool\n";
    auto run = tooltest::runCommand({"timeout", "60", "sh", "-c", script}, scratch.path());
    EXPECT_EQ(run.exitStatus, 143) << run.err;
    std::ifstream in(dir / "out.txt", std::ios::binary);
    std::string first, waiting, more;
    std::getline(in, first);
    std::getline(in, waiting);
    EXPECT_FALSE(std::getline(in, more));
    EXPECT_EQ(first.rfind("{\"file\":\"first.tif\",", 0), 0u);
    EXPECT_EQ(first.back(), '}');

    const std::string mark = "\"listedEntries\":";
    const std::size_t at = waiting.rfind(mark);
    ASSERT_NE(at, std::string::npos) << waiting.substr(0, 300);
    const std::string entries = waiting.substr(at + mark.size(), waiting.find(',', at) - at - mark.size());
    auto bounded = runTool({"list", "--json-lines", "--max-entries", entries, "waiting.tif"}, scratch.path());
    std::string expected = bounded.out;
    ASSERT_EQ(expected.substr(expected.size() - 2), "}\n");
    expected.insert(expected.size() - 2, ",\"error\":\"" + ended + "\"");
    EXPECT_TRUE(waiting + "\n" == expected) << waiting.substr(waiting.size() - std::min<std::size_t>(waiting.size(), 300));
    const std::string err = tifftest::fileText(dir / "err.txt");
    EXPECT_NE(err.find("taglens: waiting.tif: " + ended + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("taglens: 2 files: 0 done, 2 failed; interrupted"), std::string::npos) << err;
}

// Workers that cannot start (their executable, /proc/self/exe, is hidden
// by an empty /proc in a mount namespace of the test's own): the tool says
// so once and does every file itself, as one process would.
TEST(BatchJobs, WorkersThatCannotStartLeaveTheWorkToTheTool) {
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace needs root";
    if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reads /proc, which this test hides";
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    for (int i = 0; i < 3; ++i) writeFile(dir / ("w" + std::to_string(i) + ".tif"), imageOfWidth(i + 1));
    const std::string script = "mount -t tmpfs none /proc || exit 99\n" + std::string(TAGLENS_TOOL) +
                               " size --jobs 3 w0.tif w1.tif w2.tif\n";
    auto run = tooltest::runCommand({"timeout", "60", "unshare", "--mount", "sh", "-c", script}, scratch.path());
    if (run.exitStatus == 99 || run.err.find("unshare:") == 0) GTEST_SKIP() << "no mount namespace here: " << run.err;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, sizeLine("w0.tif", 1) + "\n" + sizeLine("w1.tif", 2) + "\n" + sizeLine("w2.tif", 3) + "\n");
    EXPECT_EQ(run.err,
              "taglens: cannot start a worker process: No such file or directory; working with 0 worker processes\n"
              "taglens: 3 files: 3 done, 0 failed\n");
}

// A walk of 3,000 files, read ahead while the workers work: the same
// bytes in the same order as one process.
TEST(BatchJobs, AWalkReadAheadGivesWhatOneProcessGives) {
    ScratchDir scratch;
    tooltest::writeTreeOfManyFiles(fs::path(scratch.path()) / "tree", 30, 100);
    tooltest::expectWorkersGiveWhatOneProcessGives({{"size", "-r"}, {"list", "--json-lines", "-r"}}, {"tree"},
                                                   scratch.path(), {"3"});
}

// The real repair in workers: the same report and the same bytes written.
TEST(BatchJobs, WorkersRepairAsOneProcessDoes) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    const Bytes pastEnd =
        TiffBuilder().ifd().longValue(tifftest::kStripOffsets, 8).longValue(tifftest::kStripByteCounts, 5000).build();
    for (const char* copy : {"one", "four"})
        for (int i = 0; i < 12; ++i)
            writeFile(dir / copy / ("f" + std::to_string(i) + ".tif"), i % 3 ? pastEnd : imageOfWidth(7));
    auto tree = [](const fs::path& root) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::directory_iterator(root)) {
            files.emplace_back(entry.path().filename().string(), tifftest::fileText(entry.path()));
        }
        std::sort(files.begin(), files.end());
        return files;
    };

    // Fresh files: --min-age 0 so that the settle time does not skip them.
    auto single = runTool({"fix", "--min-age", "0", "--json-lines", "-r", "."}, (dir / "one").string());
    auto parallel = runTool({"fix", "--min-age", "0", "--json-lines", "-r", "-j", "4", "."}, (dir / "four").string());
    EXPECT_EQ(parallel.exitStatus, single.exitStatus);
    EXPECT_EQ(sortedLines(tooltest::withoutModificationTimes(parallel.out)),
              sortedLines(tooltest::withoutModificationTimes(single.out)));
    EXPECT_EQ(lines(single.err).back(), "taglens: 12 files: 8 repaired, 4 nothing to repair, 0 skipped, 0 failed");
    EXPECT_EQ(lines(parallel.err).back(), lines(single.err).back());
    EXPECT_EQ(tree(dir / "four"), tree(dir / "one"));
}

// --json-lines: one compact object a line, the very objects of --json.
TEST(BatchOutput, JsonLinesHoldTheObjectsOfTheJsonArray) {
    const std::string missing = "samples/no-such-file.tif";
    for (const char* command : {"list", "size", "fix"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command};
        if (std::string(command) == "fix") args.insert(args.end(), {"--dry-run", "--min-age", "0"});
        args.insert(args.end(), tooltest::sampleFiles().begin(), tooltest::sampleFiles().end());
        args.push_back(missing);

        std::vector<std::string> jsonArgs = args, linesArgs = args;
        jsonArgs.push_back("--json");
        linesArgs.push_back("--json-lines");
        auto document = runTool(jsonArgs);
        auto jsonLines = runTool(linesArgs);
        EXPECT_EQ(jsonLines.exitStatus, 1);
        EXPECT_EQ(jsonLines.err, document.err);

        json array = json::parse(document.out);
        std::vector<std::string> objects = lines(jsonLines.out);
        ASSERT_EQ(objects.size(), array.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i].find('\n'), std::string::npos);
            EXPECT_EQ(json::parse(objects[i]), array[i]);
        }
        EXPECT_EQ(array.back()["file"], missing);
    }
}

}  // namespace
