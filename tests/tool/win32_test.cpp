// What only Windows has: CRLF line ends, drive letters and backslashes,
// file names in the ANSI code page the library opens them in, files that
// another program holds open without sharing them, the user's temporary
// folder and the read-only attribute.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "batch_files.h"
#include "file_contents.h"
#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tifftest::Bytes;
using tifftest::TempDir;
using tifftest::TempFile;
using tooltest::runTool;
using tooltest::writeFile;

const std::string kScanSize = ": width 128, height 64, x resolution 300/1 dpi, y resolution 300/1 dpi\n";

Bytes sampleBytes(const std::string& name) {
    return tifftest::fileBytes(tooltest::sourceDir() + "/samples/" + name);
}

// Every "\n" the program wrote ends a CRLF pair.
bool allLinesEndInCrlf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return text.find('\n') != std::string::npos;
}

TEST(Windows, TextAndJsonLinesEndInCrlf) {
    const std::vector<std::vector<std::string>> commands = {
        {"list", "samples/scan.tif"},
        {"list", "--json", "samples/scan.tif"},
        {"size", "samples/scan.tif", "samples/multipage.tif"},
        {"fix", "--dry-run", "--min-age", "0", "samples/scan.tif"},
        {"--help"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        auto run = runTool(args);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(allLinesEndInCrlf(run.rawOut)) << run.rawOut;
    }
    auto run = runTool({"size", "samples/no-such-file.tif"});
    EXPECT_EQ(run.rawErr, "taglens: samples/no-such-file.tif: cannot open: No such file or directory\r\n");
}

// /?, /h and -? ask for help as --help does, and the help speaks of what
// Windows has: Ctrl-Break and the console window, junctions, no
// find -print0 or SIGTERM.
TEST(Windows, HelpTheWindowsWay) {
    const std::string help = runTool({"--help"}).out;
    for (std::vector<std::string> args :
         {std::vector<std::string>{"/?"}, {"/h"}, {"-?"}, {"list", "/?"}, {"fix", "/h"}, {"map", "/?"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        auto run = runTool(args);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        if (args.size() == 1) {
            EXPECT_EQ(run.out, help);
        }
        EXPECT_NE(run.out.find("Usage: taglens"), std::string::npos) << run.out;
    }
    const std::string listHelp = runTool({"list", "--help"}).out;
    for (const std::string& text : {help, listHelp}) {
        for (const char* posix : {"SIGTERM", "SIGINT", "print0", "symlinked"})
            EXPECT_EQ(text.find(posix), std::string::npos) << posix << " in\n" << text;
        EXPECT_NE(text.find("Ctrl-Break"), std::string::npos) << text;
    }
    EXPECT_NE(listHelp.find("junctions"), std::string::npos) << listHelp;
}

// The same file by every kind of name a Windows user types.
TEST(Windows, PathsWithDriveLettersAndEitherSlash) {
    std::string windowsTree = tooltest::sourceDir();  // Z:/... under Wine
    std::replace(windowsTree.begin(), windowsTree.end(), '/', '\\');
    const std::string names[] = {
        "samples/scan.tif",
        "samples\\scan.tif",
        ".\\samples\\..\\samples\\scan.tif",
        windowsTree + "\\samples\\scan.tif",
        tooltest::sourceDir() + "/samples/scan.tif",
        tooltest::sourceDir().substr(2) + "/samples/scan.tif",  // from the root of the current drive
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto run = runTool({"size", name});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, name + kScanSize);
    }
    TempDir spaced("with space");
    const std::string withSpaces = (fs::path(spaced.path()) / "a scan.tif").string();
    writeFile(withSpaces, sampleBytes("scan.tif"));
    auto spacedRun = runTool({"size", withSpaces});
    EXPECT_EQ(spacedRun.out, withSpaces + kScanSize) << spacedRun.err;

    // cmd.exe leaves wildcards to the program.
    auto run = runTool({"size", "samples\\sc*.t?f"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "samples\\scan.tif" + kScanSize);
}

// The file `name` (UTF-8) in `dir`, a copy of samples/scan.tif, opens in
// each command as that sample does, and the JSON names it as typed.
void expectOpensAsTheScanSample(const std::string& name, const std::string& dir) {
    auto run = runTool({"list", "--json", name}, dir);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    json listing = json::parse(run.out);
    EXPECT_EQ(listing.at(0).at("file").get<std::string>(), name);
    EXPECT_EQ(listing.at(0).at("ifds").size(), 1u);
    EXPECT_EQ(listing.at(0).at("ifds").at(0).at("entries").size(), 19u);
    EXPECT_NE(run.rawOut.find("\"file\": \"" + name + "\""), std::string::npos) << "not UTF-8";

    run = runTool({"size", name}, dir);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, name + kScanSize);

    run = runTool({"fix", "--dry-run", "--min-age", "0", name}, dir);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, name + ": nothing to repair (the strip ends within the file)\n");
}

// U+00E9 is in code page 1252, Wine's default: the library opens the file
// by its ANSI name, and the JSON names it in UTF-8.
TEST(Windows, NameInTheAnsiCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "the test expects Wine's default code page";
    TempDir dir("latin1");
    writeFile(fs::path(dir.path()) / L"caf\u00e9.tif", sampleBytes("scan.tif"));
    expectOpensAsTheScanSample("caf\xC3\xA9.tif", dir.path());
}

// U+0142 is not in code page 1252. Its "best fit" there is "l": a lossy
// name would open l.tif (here multipage.tif, of three IFDs), so the tool
// hands the library the file's short (8.3) name, which the file system
// makes of ASCII, and names the file as the user did. A missing file of
// such a name has no short name to give.
TEST(Windows, NameOutsideTheAnsiCodePageOpensByItsShortName) {
    TempDir dir("outside-code-page");
    writeFile(fs::path(dir.path()) / L"\u0142.tif", sampleBytes("scan.tif"));
    writeFile(fs::path(dir.path()) / L"l.tif", sampleBytes("multipage.tif"));
    expectOpensAsTheScanSample("\xC5\x82.tif", dir.path());

    const std::string missing = "\xC5\xBA.tif";  // U+017A, not in 1252 either
    for (const char* command : {"list", "size", "fix"}) {
        SCOPED_TRACE(command);
        auto run = runTool({command, missing}, dir.path());
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "taglens: " + missing + ": cannot open: No such file or directory\n");
    }
}

// cmd.exe hands wildcards over as they are; a pattern the C run time
// found no file for stays so, and is named as what it is.
TEST(Windows, APatternThatMatchesNothingSaysSo) {
    TempDir dir("no-match");
    for (const char* command : {"list", "size", "fix", "check"}) {
        SCOPED_TRACE(command);
        auto run = runTool({command, "nomatch*.tif"}, dir.path());
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "taglens: nomatch*.tif: no file matches this pattern\n");
    }
    auto run = runTool({"size", "scan?.tif"}, dir.path());
    EXPECT_EQ(run.err, "taglens: scan?.tif: no file matches this pattern\n");
}

// Another program's open of the file, held for the life of the object.
class HeldFile {
public:
    HeldFile(const char* path, DWORD access, DWORD share)
        : handle_(CreateFileA(path, access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() {
        if (ok()) CloseHandle(handle_);
    }
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// TAGLENS.dll reads a file letting others write it but not read it, and
// updates it letting others read it but not write it; a program that holds
// the file open meets these rules from the other side.
TEST(Windows, FileHeldByAnotherProgram) {
    const Bytes bytes = sampleBytes("truncated-strip.tif");
    const std::string inUse = "the file is in use by another program (sharing violation)";
    struct Holder {
        const char* label;
        DWORD access, share;
    } unreadable[] = {
        {"held without sharing", GENERIC_READ | GENERIC_WRITE, 0},
        {"held for reading, not letting others write", GENERIC_READ, FILE_SHARE_READ},
    };
    for (const Holder& holder : unreadable) {
        SCOPED_TRACE(holder.label);
        TempFile file(bytes);
        {
            HeldFile held(file.path(), holder.access, holder.share);
            ASSERT_TRUE(held.ok());
            for (std::vector<std::string> args : {std::vector<std::string>{"list"}, {"list", "--json"}, {"size"},
                                                  {"fix", "--min-age", "0"}, {"fix", "--dry-run", "--min-age", "0"}}) {
                SCOPED_TRACE(::testing::PrintToString(args));
                args.push_back(file.path());
                auto run = runTool(args);
                EXPECT_EQ(run.exitStatus, 1);
                EXPECT_EQ(run.err, "taglens: " + std::string(file.path()) + ": cannot open: " + inUse + "\n");
            }
        }
        EXPECT_EQ(file.read(), bytes);
    }

    SCOPED_TRACE("held for writing, letting others read and write: it reads, but the repair may not write");
    TempFile file(bytes);
    {
        HeldFile held(file.path(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.ok());
        auto run = runTool({"size", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        run = runTool({"fix", "--dry-run", "--min-age", "0", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out,
                  std::string(file.path()) + ": StripByteCounts 900 -> 592, still fewer bytes than its rows need (900: data-short) (dry run: the file is unchanged)\n");
        run = runTool({"fix", "--min-age", "0", file.path()});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "taglens: " + std::string(file.path()) + ": cannot repair: cannot open for update: " +
                               inUse + "\n");
    }
    EXPECT_EQ(file.read(), bytes);
}

// A program that reads the file and lets others read and write it keeps
// OpenTIFF out (it lets others write, not read) but not the repair (it lets
// others read): fix repairs the file as FixStripByteCounts alone would.
TEST(Windows, FixRepairsAFileAnotherProgramReadsSharingReadAndWrite) {
    const Bytes bytes = sampleBytes("truncated-strip.tif");
    TempFile file(bytes);
    const std::string repaired = std::string(file.path()) + ": StripByteCounts 900 -> 592, still fewer bytes than its rows need (900: data-short)";
    {
        HeldFile held(file.path(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(held.ok());
        auto run = runTool({"fix", "--dry-run", "--min-age", "0", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, repaired + " (dry run: the file is unchanged)\n");
        EXPECT_EQ(file.read(), bytes);
        run = runTool({"fix", "--min-age", "0", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, repaired + "\n");
        // Read again after the repair, through a copy as well.
        run = runTool({"fix", "--min-age", "0", "--json", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const json report = json::parse(run.out).at(0);
        EXPECT_EQ(report.at("outcome"), "nothing to repair") << run.out;
        EXPECT_EQ(report.at("oldStripByteCounts"), 592) << run.out;
    }
    EXPECT_NE(file.read(), bytes);
}

// A folder tree under `root` whose file `a.tif` has a path longer than
// `length` characters, made and removed with the wide functions in "\\?\" form (the
// others stop at MAX_PATH).
class DeepTree {
public:
    DeepTree(const std::string& root, const Bytes& bytes, std::size_t length) : root_(root) {
        std::string folder = "tree";
        for (;;) {
            folders_.push_back(folder);
            EXPECT_TRUE(CreateDirectoryW(extended(folder).c_str(), nullptr)) << GetLastError();
            if (root.size() + folder.size() > length) break;
            folder += "\\" + std::string(50, 'd');
        }
        file_ = folder + "\\a.tif";
        HANDLE out = CreateFileW(extended(file_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        CloseHandle(out);
    }
    ~DeepTree() {
        DeleteFileW(extended(file_).c_str());
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
            RemoveDirectoryW(extended(*folder).c_str());
    }
    const std::string& file() const { return file_; }  // relative to the root

private:
    std::wstring extended(const std::string& relative) const {
        return fs::path("\\\\?\\" + root_ + "\\" + relative).wstring();
    }
    std::string root_;
    std::vector<std::string> folders_;
    std::string file_;
};

// The tool's own calls take such a path in its "\\?\" form, TAGLENS.dll is
// given its short (8.3) path, and the names printed are those typed or
// built by the walk, absolute or relative.
TEST(Windows, PathsLongerThanMaxPath) {
    TempDir dir("long-path");
    std::string root = dir.path();
    std::replace(root.begin(), root.end(), '/', '\\');
    DeepTree tree(root, sampleBytes("truncated-strip.tif"), 300);
    const std::string absolute = root + "\\" + tree.file();
    ASSERT_GT(absolute.size(), static_cast<std::size_t>(MAX_PATH));
    for (const std::string& name : {absolute, tree.file()}) {
        SCOPED_TRACE(name);
        auto run = runTool({"size", name}, root);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, name + ": width 30, height 30, x resolution 96/1 dpi, y resolution 96/1 dpi\n");
        run = runTool({"list", "--json", name}, root);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(json::parse(run.out).at(0).at("file"), name);
        run = runTool({"list", name}, root);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, name.size() + 1), name + "\n");
        run = runTool({"fix", "--dry-run", "--min-age", "0", name}, root);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, name + ": StripByteCounts 900 -> 592, still fewer bytes than its rows need (900: data-short) (dry run: the file is unchanged)\n");
    }
    // The walk names what it finds from the directory as typed, with "\\".
    const std::pair<std::string, std::string> walks[] = {
        {"tree", tree.file()},
        {root + "\\tree", absolute},
        {root + "/tree/", absolute},
    };
    for (const auto& [top, found] : walks) {
        SCOPED_TRACE(top);
        auto run = runTool({"size", "-r", top}, root);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, found + ": width 30, height 30, x resolution 96/1 dpi, y resolution 96/1 dpi\n");
    }
    auto run = runTool({"fix", "--min-age", "0", tree.file()}, root);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, tree.file() + ": StripByteCounts 900 -> 592, still fewer bytes than its rows need (900: data-short)\n");
    run = runTool({"list", "missing\\" + tree.file()}, root);
    EXPECT_EQ(run.err, "taglens: missing\\" + tree.file() + ": cannot open: No such file or directory\n");

    // 8.3 names of 8 characters or more, each with its "\\": 30 folders
    // deep, even the short path is too long.
    TempDir deeper("longer-path");
    std::string deeperRoot = deeper.path();
    std::replace(deeperRoot.begin(), deeperRoot.end(), '/', '\\');
    DeepTree tooDeep(deeperRoot, sampleBytes("truncated-strip.tif"), 30 * 51);
    for (const char* command : {"size", "list", "fix"}) {
        run = runTool({command, tooDeep.file()}, deeperRoot);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.err, "taglens: " + tooDeep.file() +
                               ": cannot open: the path is longer than the 259 characters TAGLENS.dll opens, "
                               "and has no short (8.3) form that is shorter\n");
    }
}

// The progress bar is for a console window only: with stderr on a pipe a
// run past the bar's one-second delay writes just the summary line.
TEST(Windows, NoProgressBarWhenStderrIsRedirected) {
    TempFile list(Bytes(), ".txt");
    std::string paths;
    for (int i = 0; i < 1500; ++i) paths += "samples\\scan.tif\r\n";
    list.write(Bytes(paths.begin(), paths.end()));
    auto started = std::chrono::steady_clock::now();
    auto run = runTool({"size", "--files-from", list.path()});
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.rawErr, "taglens: 1500 files: 1500 done, 0 failed\r\n");
    if (took < std::chrono::milliseconds(1500)) GTEST_SKIP() << "the run was too quick to show a progress bar";
}

// The tool, run with TMP set to `folder`, finds its temporary folder there.
tooltest::ToolRun runWithTemporaryFolder(const std::string& folder, const std::vector<std::string>& args) {
    wchar_t saved[MAX_PATH + 1] = {};
    DWORD length = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 1);
    SetEnvironmentVariableW(L"TMP", fs::path(folder).wstring().c_str());
    auto run = runTool(args);
    SetEnvironmentVariableW(L"TMP", length ? saved : nullptr);
    return run;
}

// The dry run works from the prediction: it makes no copy, so it needs no
// temporary folder and leaves nothing in one.
TEST(Windows, DryRunMakesNoCopy) {
    TempDir temporary("user-temp");
    TempFile repairable(sampleBytes("truncated-strip.tif"));
    tifftest::TiffBuilder startsPastEnd;
    startsPastEnd.ifd().longValue(tifftest::kStripOffsets, 5000).longValue(tifftest::kStripByteCounts, 10);
    TempFile failing(startsPastEnd.build());

    for (const std::string& folder : {temporary.path(), temporary.path() + "\\missing"}) {
        SCOPED_TRACE(folder);
        auto run = runWithTemporaryFolder(
            folder, {"fix", "--dry-run", "--min-age", "0", repairable.path(), failing.path()});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.out, std::string(repairable.path()) +
                               ": StripByteCounts 900 -> 592, still fewer bytes than its rows need (900: data-short) (dry run: the file is unchanged)\n");
        EXPECT_NE(run.err.find("cannot repair: the strip starts past the end of the file"), std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(fs::is_empty(temporary.path())) << "the dry run left a file in the temporary folder";
}

TEST(Windows, ReadOnlyFileSaysWhy) {
    const Bytes bytes = sampleBytes("truncated-strip.tif");
    TempFile file(bytes);
    ASSERT_TRUE(SetFileAttributesA(file.path(), FILE_ATTRIBUTE_READONLY));
    if (HeldFile writable(file.path(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE); writable.ok()) {
        SetFileAttributesA(file.path(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "a read-only file can be written here (Wine running as root)";
    }
    auto run = runTool({"fix", "--min-age", "0", file.path()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "taglens: " + std::string(file.path()) + ": cannot repair: cannot open for update: Permission denied\n");
    EXPECT_EQ(file.read(), bytes);
    SetFileAttributesA(file.path(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
