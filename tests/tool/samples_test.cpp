// The files in samples/ that the project makes are what the generator
// makes now, so that the golden outputs over them keep describing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_contents.h"
#include "run_tool.h"
#include "temp_file.h"

namespace {

TEST(Samples, CommittedFilesAreWhatTheGeneratorWrites) {
    tifftest::TempDir made("samples");
    std::filesystem::path dir = made.path();
    auto run = tooltest::runCommand({TAGLENS_MAKE_SAMPLES, dir.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    std::size_t compared = 0;
    for (const auto& made : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(made.path().filename().string());
        std::filesystem::path committed =
            std::filesystem::path(tooltest::sourceDir()) / "samples" / made.path().filename();
        ASSERT_TRUE(std::filesystem::exists(committed)) << "not in samples/: run scripts/make-samples.sh";
        EXPECT_EQ(tifftest::fileText(made.path()), tifftest::fileText(committed))
            << "differs: run scripts/make-samples.sh";
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

}  // namespace
