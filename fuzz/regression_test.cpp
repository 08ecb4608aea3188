// Every input of regressions.txt, one line per input, run again through
// every export, and through the tool's own reading within its bounds,
// beside the files built to be its worst cases. A table without a case
// fails: it would test nothing.
#include <gtest/gtest.h>

#include <algorithm>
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

// The form a case is in, by the end of its name.
std::string formOf(const std::string& name) {
    for (const char* form : {"_mm_bigtiff", "_bigtiff", "_mm"}) {
        const std::string end = form;
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            return end.substr(1);
    }
    return "ii";
}

// Every case of one form, with those too large for a line of
// regressions.txt (985 KB, 1.3 MB) or built in every form: little-endian
// classic through the exports, the others by the tool's own reader. Only
// the form's own are built: under the sanitizers the large ones take
// seconds each to build.
std::vector<HostileFile> toolCases(const std::string& ofForm) {
    std::vector<HostileFile> cases;
    for (HostileFile& c : readRegressionCases(TAGLENS_FUZZ_REGRESSIONS))
        if (formOf(c.name) == ofForm) cases.push_back(std::move(c));
    const struct {
        const char* name;
        Form form;
    } forms[] = {{"", {false, false}}, {"_mm", {true, false}}, {"_bigtiff", {false, true}}, {"_mm_bigtiff", {true, true}}};
    for (const auto& f : forms) {
        const std::string form = f.name;
        if (formOf("case" + form) != ofForm) continue;
        cases.push_back({"bounds", "4096_sub_ifds_over_one_text" + form, hostile::subIfdsOverOneText(4096, f.form)});
        cases.push_back({"bounds", "2000_ascii_values_of_nuls" + form, hostile::asciiValuesOfNuls(2000, f.form)});
        if (f.form.bigTiff)
            cases.push_back({"bounds", "3_ifds_sharing_one_table" + form,
                             hostile::sharedEntryTable(3, hostile::SharedEntries::kTextsPastTheEnd, f.form)});
    }
    return cases;
}

// One test per form, so that the four run side by side: the large built
// cases of each form take a minute under the sanitizers.
class ToolCasesOfForm : public testing::TestWithParam<std::string> {
protected:
    // The form's cases, its built ones among them, and no other form's.
    std::vector<HostileFile> cases() const {
        std::vector<HostileFile> ofForm = toolCases(GetParam());
        for (const HostileFile& c : ofForm) EXPECT_EQ(formOf(c.name), GetParam()) << c.name;
        EXPECT_TRUE(std::any_of(ofForm.begin(), ofForm.end(), [](const HostileFile& c) {
            return c.name.rfind("4096_sub_ifds_over_one_text", 0) == 0;
        })) << "no built case of the form " << GetParam();
        return ofForm;
    }
};

TEST_P(ToolCasesOfForm, KeepTheToolsBounds) {
    const std::vector<HostileFile> cases = this->cases();
    ASSERT_FALSE(cases.empty()) << "no regression cases of the form " << GetParam();
    for (const HostileFile& c : cases) {
        TempFile file(c.bytes);
        EXPECT_EQ(tooldriver::driveTool(file.path()), "") << c.failureClass << "/" << c.name;
    }
}

// The forms the tool reads itself are read from memory as well, as the
// fuzz target reads them, and only those.
TEST_P(ToolCasesOfForm, KeepTheToolsBoundsInMemoryWhereTheToolReadsThem) {
    const std::vector<HostileFile> cases = this->cases();
    ASSERT_FALSE(cases.empty()) << "no regression cases of the form " << GetParam();
    for (const HostileFile& c : cases) {
        std::string broken;
        EXPECT_EQ(tooldriver::driveToolInMemory(c.bytes.data(), c.bytes.size(), broken), GetParam() != "ii") << c.name;
        EXPECT_EQ(broken, "") << c.failureClass << "/" << c.name << " in memory";
    }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(FuzzRegressions, ToolCasesOfForm, testing::Values("ii", "mm", "bigtiff", "mm_bigtiff"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
#endif
