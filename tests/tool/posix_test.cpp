// What only POSIX has: a file that the tool may not write although the
// tests, as root, could, and file names that are not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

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
    std::vector<std::string> command = {TAGLENS_TOOL, "fix", copy.path()};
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
    auto dryRun = tooltest::runToolWithInput({"fix", "--dry-run", "--json-lines", "--base64-names", "--files-from", "-"},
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

}  // namespace
