// Every option a batch command takes reaches its worker processes: the
// same run with --jobs 2 prints what one process prints, byte for byte,
// with the same exit status, for each option on files where it changes
// what is printed (so that an option the workers never see shows).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "golden.h"
#include "run_tool.h"

namespace {

using tooltest::runTool;

struct OptionCase {
    std::vector<std::string> command;  // the command and the option with its value
    std::size_t optionWords;           // how many of the words are the option
    std::vector<std::string> files;    // none: the samples
};

std::tuple<int, std::string, std::string> ran(std::vector<std::string> args, const std::vector<std::string>& only,
                                              const char* jobs) {
    const std::vector<std::string>& files = only.empty() ? tooltest::sampleFiles() : only;
    args.insert(args.end(), files.begin(), files.end());
    args.push_back("--jobs");
    args.push_back(jobs);
    auto run = runTool(args);
    return {run.exitStatus, run.out, run.err};
}

TEST(WorkerOptions, EachOptionGivesWithTwoWorkersWhatOneProcessGives) {
    ASSERT_GE(tooltest::sampleFiles().size(), 2u);
    const std::string samples = tooltest::sourceDir() + "/samples/";
    // Files with warnings and no error, where --strict changes the exit status.
    const std::vector<std::string> warningsOnly = {samples + "scan.tif", samples + "multipage.tif"};
    const OptionCase cases[] = {
        {{"list", "--max-entries", "12"}, 2, {}},
        {{"list", "--json"}, 1, {}},
        {{"list", "--json-lines"}, 1, {}},
        {{"list", "--csv"}, 1, {}},
        {{"list", "--no-summary"}, 1, {}},
        {{"size", "--ifds", "3"}, 2, {}},
        {{"size", "--csv"}, 1, {}},
        {{"check", "--strict"}, 1, warningsOnly},
        {{"check", "--quiet"}, 1, {}},
        {{"check", "--max-entries", "12"}, 2, {}},
        {{"check", "--json-lines"}, 1, {}},
        {{"fix", "--dry-run", "--min-age", "100000000"}, 2, {}},
        {{"fix", "--dry-run", "--quiet"}, 1, {}},
        {{"fix", "--dry-run", "--json"}, 1, {}},
    };
    for (const OptionCase& c : cases) {
        std::string label;
        for (const std::string& word : c.command) label += word + " ";
        SCOPED_TRACE(label);
        std::vector<std::string> without(c.command.begin(), c.command.end() - c.optionWords);
        EXPECT_NE(ran(c.command, c.files, "1"), ran(without, c.files, "1")) << "the option changes nothing here";
        EXPECT_EQ(ran(c.command, c.files, "2"), ran(c.command, c.files, "1"));
    }
}

}  // namespace
