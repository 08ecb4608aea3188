// The progress bar's total: a walk that has ended ahead of the work knows
// how many files it gave, and the bar then shows the share and the time
// left; before that, what it has.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "batch/console.h"
#include "batch/read_ahead.h"
#include "scratch_dir.h"

namespace {

TEST(Progress, TheLineWithAndWithoutATotal) {
    struct Case {
        std::size_t done;
        std::optional<std::size_t> total;
        double seconds;
        std::string line;
    } cases[] = {
        {40, std::nullopt, 2, "40 files, 20 files/s, 0:02 so far"},
        {40, 100, 2, "[#########...............] 40 of 100 files, 20 files/s, 0:03 left"},
        {100, 100, 5, "[########################] 100 of 100 files, 20 files/s, 0:00 left"},
        {0, 100, 0, "[........................] 0 of 100 files, 0 files/s, 0:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(tool::progressLine(c.done, c.total, c.seconds), c.line);
}

// The walk's read-ahead holds a few blocks of 256: the walk of a tree of
// 300 files ends while files are still to be taken, and the total is known
// from then on.
TEST(Progress, AWalkThatEndedAheadKnowsItsTotal) {
    tooltest::ScratchDir tree;
    for (int i = 0; i < 300; ++i) std::ofstream(tree.path() + "/f" + std::to_string(i) + ".tif") << "x";
    tool::InputOptions inputs;
    inputs.files = {tree.path()};
    inputs.recursive = true;
    tool::PathSource source(inputs);
    tool::ReadAheadPaths paths(source, true);
    std::optional<std::size_t> total;
    std::size_t taken = 0;
    while (paths.next()) {
        ++taken;
        if (!total) total = paths.total();
    }
    EXPECT_EQ(taken, 300u);
    ASSERT_TRUE(total.has_value()) << "the walk's end was never known ahead";
    EXPECT_EQ(*total, 300u);

    // Without a thread of its own (a --files-from list) the end is not known ahead.
    tool::PathSource again(inputs);
    tool::ReadAheadPaths inTurn(again, false);
    ASSERT_TRUE(inTurn.next().has_value());
    EXPECT_FALSE(inTurn.total().has_value());
}

}  // namespace
