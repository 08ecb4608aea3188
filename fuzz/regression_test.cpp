// Every input of regressions.txt, one line per input, run again through
// every export. A table without a case fails: it would test nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "export_driver.h"
#include "regression_cases.h"

using namespace tifftest;

TEST(FuzzRegressions, EveryCaseKeepsEveryRule) {
    const std::vector<HostileFile> cases = readRegressionCases(TAGLENS_FUZZ_REGRESSIONS);
    ASSERT_FALSE(cases.empty()) << "no regression cases in " << TAGLENS_FUZZ_REGRESSIONS;
    ExportDriver driver(std::filesystem::temp_directory_path().string(), "taglens-regression");
    for (const HostileFile& c : cases) {
        EXPECT_FALSE(c.bytes.empty()) << c.failureClass << "/" << c.name << ": no bytes";
        EXPECT_EQ(driver.drive(c.bytes.data(), c.bytes.size()), "") << c.failureClass << "/" << c.name;
    }
}
