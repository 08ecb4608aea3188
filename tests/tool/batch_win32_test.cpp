// Batches on Windows: --jobs in worker processes (CreateProcessW and pipes)
// giving what one process gives byte for byte, the real repair in workers,
// workers that are killed, the walk naming files with backslashes, and
// --files-from lists as Windows programs write them (CRLF line ends, a
// UTF-8 byte order mark, a name in the ANSI code page, NUL-separated, on
// stdin).
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "batch_files.h"
#include "file_contents.h"
#include "golden.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "tiff_builder.h"

namespace {

namespace fs = std::filesystem;
using tifftest::Bytes;
using tifftest::TiffBuilder;
using tooltest::runTool;
using tooltest::runToolWithInput;
using tooltest::ScratchDir;
using tooltest::imageOfWidth;
using tooltest::sizeLine;
using tooltest::writeFile;

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> result = tooltest::lines(text);
    std::sort(result.begin(), result.end());
    return result;
}

const Bytes kPastEnd =
    TiffBuilder().ifd().longValue(tifftest::kStripOffsets, 8).longValue(tifftest::kStripByteCounts, 5000).build();

TEST(BatchWindows, WorkersPrintWhatOneProcessPrints) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i) {
        std::string name = "f" + std::to_string(i) + ".tif";
        switch (i % 4) {
            case 0: writeFile(dir / name, imageOfWidth(static_cast<std::uint16_t>(i))); break;
            case 1: writeFile(dir / name, {'I', 'I', 42, 0}); break;  // cut off
            case 2: break;                                              // missing
            case 3: writeFile(dir / name, kPastEnd); break;
        }
        files.push_back(name);
    }
    for (const std::string& sample : tooltest::sampleFiles()) files.push_back(tooltest::sourceDir() + "/" + sample);
    files.push_back(".");

    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"list", "--json"}, {"size", "--json-lines"}, {"fix", "--dry-run", "--min-age", "0"}, {"fix", "--dry-run", "--min-age", "0", "--json"},
    };
    tooltest::expectWorkersGiveWhatOneProcessGives(commands, files, scratch.path(), {"3", "0"});
}

// A walk of 3,000 files, read ahead while the workers work: the same
// bytes in the same order as one process.
TEST(BatchWindows, AWalkReadAheadGivesWhatOneProcessGives) {
    ScratchDir scratch;
    tooltest::writeTreeOfManyFiles(fs::path(scratch.path()) / "tree", 30, 100);
    tooltest::expectWorkersGiveWhatOneProcessGives({{"size", "-r"}}, {"tree"}, scratch.path(), {"3"});
}

TEST(BatchWindows, WorkersRepairAsOneProcessDoes) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    for (const char* copy : {"one", "four"})
        for (int i = 0; i < 8; ++i)
            writeFile(dir / copy / ("f" + std::to_string(i) + ".tif"), i % 3 ? kPastEnd : imageOfWidth(7));
    auto tree = [](const fs::path& root) {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(root)) {
            files.push_back(entry.path().filename().string() + ":" + tifftest::fileText(entry.path()));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    // Fresh files: --min-age 0 so that the settle time does not skip them.
    auto single = runTool({"fix", "--min-age", "0", "--json-lines", "-r", "."}, (dir / "one").string());
    auto parallel = runTool({"fix", "--min-age", "0", "--json-lines", "-r", "-j", "4", "."}, (dir / "four").string());
    EXPECT_EQ(parallel.exitStatus, 0) << parallel.err;
    EXPECT_EQ(sortedLines(tooltest::withoutModificationTimes(parallel.out)),
              sortedLines(tooltest::withoutModificationTimes(single.out)));
    EXPECT_EQ(parallel.err, "taglens: 8 files: 5 repaired, 3 nothing to repair, 0 skipped, 0 failed\n");
    EXPECT_EQ(tree(dir / "four"), tree(dir / "one"));
}

// The processes whose parent is `parent`.
std::vector<DWORD> childrenOf(DWORD parent) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

// Workers killed while the first (slow) file is out: that file fails with
// the reason, every other file is still done (once no worker is left, in
// the tool itself) and the run ends with status 1.
TEST(BatchWindows, KilledWorkersFailTheirFileAndTheRestIsStillDone) {
    ScratchDir scratch;
    const fs::path dir(scratch.path());
    // Three chained IFDs of 65,535 zero entries each, all in the file: every
    // GetTag reads a block, so the listing takes seconds under Wine, long
    // after the workers are killed. (Entries past the end of a file read
    // too fast now for a kill to find a worker still on them.)
    constexpr std::uint32_t kEntries = 0xFFFF;
    constexpr std::uint32_t kIfdSize = 2 + 12 * kEntries + 4;
    tifftest::Bytes slow = tifftest::header(8);
    for (std::uint32_t ifd = 0; ifd < 3; ++ifd) {
        const std::uint32_t offset = 8 + ifd * kIfdSize;
        const tifftest::Bytes count = tifftest::le16(kEntries);
        slow.insert(slow.end(), count.begin(), count.end());
        slow.resize(slow.size() + 12 * kEntries, 0);
        const tifftest::Bytes link = tifftest::le32(ifd < 2 ? offset + kIfdSize : 0);
        slow.insert(slow.end(), link.begin(), link.end());
    }
    writeFile(dir / "slow.tif", slow);
    std::string list = "slow.tif\n";
    for (int i = 0; i < 100; ++i) {
        std::string name = "quick" + std::to_string(i) + ".tif";
        writeFile(dir / name, imageOfWidth(1));
        list += name + "\n";
    }
    std::ofstream(dir / "list.txt") << list;

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out = CreateFileW((dir / "out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             0, nullptr);
    HANDLE err = CreateFileW((dir / "err.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION tool{};
    std::wstring commandLine = L"\"" + fs::path(TAGLENS_TOOL).wstring() + L"\" list -j 2 --files-from list.txt";
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &startup,
                               &tool));
    CloseHandle(out);
    CloseHandle(err);

    std::vector<DWORD> workers;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((workers = childrenOf(tool.dwProcessId)).size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(workers.size(), 2u);
    // Let CreateProcessW return in the tool first: a worker killed while it
    // starts is one that did not start (the tool says so and goes on).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (DWORD worker : workers) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, worker);
        TerminateProcess(process, 9);
        CloseHandle(process);
    }
    WaitForSingleObject(tool.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(tool.hProcess, &exitCode);
    CloseHandle(tool.hThread);
    CloseHandle(tool.hProcess);

    EXPECT_EQ(exitCode, 1u);
    std::vector<std::string> errLines;
    std::istringstream errText(tifftest::fileText(dir / "err.txt"));
    for (std::string line; std::getline(errText, line);) errLines.push_back(line);
    ASSERT_FALSE(errLines.empty());
    EXPECT_NE(std::find(errLines.begin(), errLines.end(),
                        "taglens: slow.tif: the worker process ended while on this file\r"),
              errLines.end());
    const std::string listing = tifftest::fileText(dir / "out.txt");
    std::size_t listed = 0;
    for (std::size_t at = listing.find("\n  header"); at != std::string::npos; at = listing.find("\n  header", at + 1))
        ++listed;
    EXPECT_EQ(errLines.back(), "taglens: 101 files: " + std::to_string(listed) + " done, " +
                                   std::to_string(101 - listed) + " failed\r");
    EXPECT_GE(listed, 90u) << "the files after the slow one are done, in the tool once no worker is left";
}

// tree\upper.TIF (1), tree\sub\lower.tiff (2), tree\sub\deeper\mixed.Tif (3),
// tree\sub\image.tif.bak (4), tree\sub\notes.txt
class BatchWindowsInputs : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path tree = fs::path(scratch.path()) / "tree";
        writeFile(tree / "upper.TIF", imageOfWidth(1));
        writeFile(tree / "sub" / "lower.tiff", imageOfWidth(2));
        writeFile(tree / "sub" / "deeper" / "mixed.Tif", imageOfWidth(3));
        writeFile(tree / "sub" / "image.tif.bak", imageOfWidth(4));
        writeFile(tree / "sub" / "notes.txt", {'h', 'i', '\n'});
        writeFile(tree / L"caf\u00e9.tif", imageOfWidth(5));
    }
    ScratchDir scratch;
};

TEST_F(BatchWindowsInputs, RecursiveWalkNamesFilesWithBackslashes) {
    const std::vector<std::string> tiffs = {
        sizeLine("tree\\caf\xC3\xA9.tif", 5), sizeLine("tree\\sub\\deeper\\mixed.Tif", 3),
        sizeLine("tree\\sub\\lower.tiff", 2), sizeLine("tree\\upper.TIF", 1)};
    for (const char* root : {"tree", "tree/", "tree\\"}) {
        SCOPED_TRACE(root);
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(std::string("--jobs ") + jobs);
            auto run = runTool({"size", "-r", "--jobs", jobs, root}, scratch.path());
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_EQ(sortedLines(run.out), tiffs);
            EXPECT_EQ(run.err, "taglens: 4 files: 4 done, 0 failed\n");
        }
    }
    auto run = runTool({"size", "-r", "--all-files", "tree"}, scratch.path());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.out.find(sizeLine("tree\\sub\\image.tif.bak", 4)), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("taglens: tree\\sub\\notes.txt: not a TIFF file: the file is 3 bytes, shorter than a TIFF header (8 bytes)\n"), std::string::npos) << run.err;
}

// A linked directory (symbolic link or junction) is not followed: a link
// back up the tree would be walked again and again. Windows makes the link
// with CreateSymbolicLinkW (flag 2: without privileges in developer mode);
// under Wine only a Unix symlink reads as a link to a directory, and Wine
// runs Unix programs, so ln makes it there.
TEST_F(BatchWindowsInputs, RecursiveWalkDoesNotFollowLinkedDirectories) {
    const fs::path sub = fs::path(scratch.path()) / "tree" / "sub";
    std::error_code error;
    if (!CreateSymbolicLinkW((sub / "up").c_str(), L"..", SYMBOLIC_LINK_FLAG_DIRECTORY | 2) ||
        !fs::is_directory(sub / "up" / "sub", error)) {
        fs::remove(sub / "up", error);
        tooltest::runCommand({"Z:/bin/ln", "-s", "..", "up"}, sub.string());
    }
    if (!fs::is_directory(sub / "up" / "sub", error)) GTEST_SKIP() << "cannot make a directory link here";
    auto run = runTool({"size", "-r", "tree"}, scratch.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "taglens: 4 files: 4 done, 0 failed\n");
}

TEST_F(BatchWindowsInputs, FilesFromListsAsWindowsProgramsWriteThem) {
    const std::string upper = sizeLine("tree\\upper.TIF", 1) + "\n";
    const std::string lower = sizeLine("tree/sub/lower.tiff", 2) + "\n";
    const std::string cafe = sizeLine("tree\\caf\xC3\xA9.tif", 5) + "\n";
    const std::string summary2 = "taglens: 2 files: 2 done, 0 failed\n";
    const std::string summary3 = "taglens: 3 files: 3 done, 0 failed\n";
    struct Case {
        const char* label;
        std::string list;
        std::vector<std::string> options;
        std::string out;
        std::string err;
    } cases[] = {
        {"CRLF line ends", "tree\\upper.TIF\r\ntree/sub/lower.tiff\r\n", {}, upper + lower, summary2},
        {"a UTF-8 byte order mark, UTF-8 names", "\xEF\xBB\xBFtree\\caf\xC3\xA9.tif\r\ntree\\upper.TIF\r\n", {},
         cafe + upper, summary2},
        {"a name in the ANSI code page", "tree\\caf\xE9.tif\ntree\\upper.TIF\ntree/sub/lower.tiff", {},
         cafe + upper + lower, summary3},
        {"NUL-separated", std::string("tree\\upper.TIF\0tree/sub/lower.tiff\0", 35), {"-0"}, upper + lower, summary2},
        {"in worker processes", "tree\\upper.TIF\r\ntree\\caf\xC3\xA9.tif\r\ntree/sub/lower.tiff\r\n", {"-j", "2"},
         upper + cafe + lower, summary3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(fs::path(scratch.path()) / "list.txt", std::ios::binary) << c.list;
        std::vector<std::string> fromFile = {"size", "--files-from", "list.txt"};
        std::vector<std::string> fromStdin = {"size", "--files-from", "-"};
        fromFile.insert(fromFile.end(), c.options.begin(), c.options.end());
        fromStdin.insert(fromStdin.end(), c.options.begin(), c.options.end());
        for (const auto& run :
             {runTool(fromFile, scratch.path()), runToolWithInput(fromStdin, c.list, scratch.path())}) {
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_EQ(run.out, c.out);
            EXPECT_EQ(run.err, c.err);
        }
    }
}

}  // namespace
