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

// The library's open for update fails; the tool asks the system why. Root
// may write a read-only file, so as root the tool runs as user nobody.
TEST(Fix, ReadOnlyFileSaysWhy) {
    const tifftest::Bytes file = sampleBytes("truncated-strip.tif");
    tifftest::TempFile copy(file);
    ASSERT_EQ(chmod(copy.path(), 0444), 0);
    std::vector<std::string> command = {TAGLENS_TOOL, "fix", "--min-age", "0", copy.path()};
    if (geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});

    auto run = tooltest::runCommand(command, "/");
    if (run.exitStatus == 127 || run.err.find("error while loading shared libraries") != std::string::npos)
        GTEST_SKIP() << "cannot run the tool as an unprivileged user here: " << run.err;
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "taglens: " + std::string(copy.path()) +
                           ": cannot repair: cannot open for update: Permission denied\n");
    EXPECT_EQ(copy.read(), file);
}

}  // namespace
