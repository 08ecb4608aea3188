// What only POSIX has: a file that the tool may not write although the
// tests, as root, could.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

tifftest::Bytes sampleBytes(const std::string& name) {
    std::ifstream in(tooltest::sourceDir() + "/samples/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
        {"needs the repair, dry run", pastEnd, true, 0, "StripByteCounts 900 -> 592 (dry run: the file is unchanged)",
         ""},
        {"nothing to repair", healthy, false, 0, "nothing to repair (the strip ends within the file)", ""},
        {"outside the repair", bigEndian, false, 0, "skipped: big-endian TIFF files are not supported", ""},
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

}  // namespace
