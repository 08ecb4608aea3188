// Reading, comparing and (on request) rewriting golden files.
#include "file_contents.h"
#include "golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "run_tool.h"

namespace tooltest {
namespace {

std::string goldenPath(const std::string& name) { return sourceDir() + "/tests/tool/golden/" + name; }

// Unset, empty and exactly "0" mean off; any other value, even "false", turns rewriting on. The
// null test must come first, since getenv gives null for an unset variable.
bool updating() {
    const char* update = std::getenv("TAGLENS_UPDATE_GOLDEN");
    return update && *update && std::string(update) != "0";
}

// The golden file's contents; when updating, `output` is written first.
std::string golden(const std::string& output, const std::string& name) {
    // The temporary stream closes at the end of this statement, so the read below sees the whole
    // file. Binary mode keeps line endings as they are.
    if (updating()) std::ofstream(goldenPath(name), std::ios::binary) << output;
    EXPECT_TRUE(std::filesystem::is_regular_file(goldenPath(name)))
        << "no golden file " << goldenPath(name) << " (run with TAGLENS_UPDATE_GOLDEN=1)";
    return tifftest::fileText(goldenPath(name));
}

}  // namespace

const std::vector<std::string>& sampleFiles() {
    static const std::vector<std::string> files = {
        "samples/scan.tif",
        "samples/multipage.tif",
        "samples/description.tif",
        "samples/truncated-strip.tif",
        "samples/exampletiffs_capitol.tif",
        "samples/exampletiffs_capitol2.tif",
    };
    return files;
}

// When updating, this compares the output with the copy just written from it.
void expectGoldenText(const std::string& output, const std::string& name) {
    EXPECT_EQ(output, golden(output, name)) << "differs from " << goldenPath(name);
}

void expectGoldenJson(const std::string& output, const std::string& name) {
    // With exceptions off, bad JSON gives a discarded value. Asserting on it before golden() runs
    // keeps output that is not JSON from overwriting the golden file.
    nlohmann::json actual = nlohmann::json::parse(output, nullptr, false);
    ASSERT_FALSE(actual.is_discarded()) << "not JSON:\n" << output;
    nlohmann::json expected = nlohmann::json::parse(golden(output, name), nullptr, false);
    ASSERT_FALSE(expected.is_discarded()) << goldenPath(name) << " is not JSON";
    // Key order and whitespace don't count here. The diff printed is the patch that turns the
    // golden value into the actual one.
    EXPECT_EQ(actual, expected) << "differs from " << goldenPath(name) << ":\n"
                                << nlohmann::json::diff(expected, actual).dump(2);
}

}  // namespace tooltest
