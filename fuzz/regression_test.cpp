// Every input of regressions.txt, one line per input, run again through
// every export, and through the tool's own reading within its bounds,
// beside the files built to be its worst cases. A table without a case
// fails: it would test nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "export_driver.h"
#include "hostile_files.h"
#include "regression_cases.h"
#ifdef TAGLENS_TOOL_DRIVER
#include "temp_file.h"
#include "tool_driver.h"
#endif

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

#ifdef TAGLENS_TOOL_DRIVER
namespace {

// Every case, with those too large for a line of regressions.txt (985 KB,
// 1.3 MB) or built in every form: little-endian classic through the
// exports, the others by the tool's own reader.
std::vector<HostileFile> toolCases() {
    std::vector<HostileFile> cases = readRegressionCases(TAGLENS_FUZZ_REGRESSIONS);
    const struct {
        const char* name;
        Form form;
    } forms[] = {{"", {false, false}}, {"_mm", {true, false}}, {"_bigtiff", {false, true}}, {"_mm_bigtiff", {true, true}}};
    for (const auto& f : forms) {
        const std::string form = f.name;
        cases.push_back({"bounds", "4096_sub_ifds_over_one_text" + form, hostile::subIfdsOverOneText(4096, f.form)});
        cases.push_back({"bounds", "2000_ascii_values_of_nuls" + form, hostile::asciiValuesOfNuls(2000, f.form)});
        if (f.form.bigTiff)
            cases.push_back({"bounds", "3_ifds_sharing_one_table" + form,
                             hostile::sharedEntryTable(3, hostile::SharedEntries::kTextsPastTheEnd, f.form)});
    }
    return cases;
}

}  // namespace

TEST(FuzzRegressions, EveryCaseKeepsTheToolsBounds) {
    const std::vector<HostileFile> cases = toolCases();
    ASSERT_FALSE(cases.empty()) << "no regression cases in " << TAGLENS_FUZZ_REGRESSIONS;
    for (const HostileFile& c : cases) {
        TempFile file(c.bytes);
        EXPECT_EQ(tooldriver::driveTool(file.path()), "") << c.failureClass << "/" << c.name;
    }
}

// The forms the tool reads itself are read from memory as well, as the
// fuzz target reads them, and only those.
TEST(FuzzRegressions, EveryCaseOfTheToolsOwnFormsKeepsItsBoundsInMemory) {
    const std::vector<HostileFile> cases = toolCases();
    ASSERT_FALSE(cases.empty()) << "no regression cases in " << TAGLENS_FUZZ_REGRESSIONS;
    for (const HostileFile& c : cases) {
        std::string broken;
        const bool ownForm = c.name.find("_mm") != std::string::npos || c.name.find("_bigtiff") != std::string::npos;
        EXPECT_EQ(tooldriver::driveToolInMemory(c.bytes.data(), c.bytes.size(), broken), ownForm) << c.name;
        EXPECT_EQ(broken, "") << c.failureClass << "/" << c.name << " in memory";
    }
}
#endif
