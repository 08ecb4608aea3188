// Every input that once broke a rule while fuzzing, run again through every
// export (regressions.txt, one line per input).
#include <gtest/gtest.h>

#include <filesystem>

#include "export_driver.h"
#include "regression_cases.h"

using namespace tifftest;

TEST(FuzzRegressions, EveryCaseKeepsEveryRule) {
    const std::vector<HostileFile> cases = readRegressionCases(TAGLENS_FUZZ_REGRESSIONS);
    if (cases.empty()) GTEST_SKIP() << "no regression cases in " << TAGLENS_FUZZ_REGRESSIONS;
    ExportDriver driver(std::filesystem::temp_directory_path().string(), "taglens-regression");
    for (const HostileFile& c : cases)
        EXPECT_EQ(driver.drive(c.bytes.data(), c.bytes.size()), "") << c.failureClass << "/" << c.name;
}
