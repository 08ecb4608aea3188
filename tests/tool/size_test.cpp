// `taglens size`: the samples against golden output, the IFD limit's
// later-IFDs-overwrite rule, and numbers printed unsigned.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "golden.h"
#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using nlohmann::json;
using tifftest::TempFile;
using tifftest::TiffBuilder;
using tooltest::runTool;


// All samples go to one run, so the golden text depends on the order in which sampleFiles() lists
// them.
TEST(Size, SamplesAsText) {
    std::vector<std::string> arguments = {"size"};
    // begin() and end() come from separate calls, so sampleFiles() has to return a reference to
    // one container; with copies the two iterators would not form a range.
    arguments.insert(arguments.end(), tooltest::sampleFiles().begin(), tooltest::sampleFiles().end());
    auto run = runTool(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string count = std::to_string(tooltest::sampleFiles().size());
    EXPECT_EQ(run.err, "taglens: " + count + " files: " + count + " done, 0 failed\n");
    tooltest::expectGoldenText(run.out, "size_samples.txt");
}

// samples/multipage.tif: page 1 at 150 dpi, a reduced image of 16 x 8
// without resolution, page 2 at 300 dpi.
TEST(Size, LaterIfdsOverwriteEarlierOnesUpToTheLimit) {
    // Each case is a limit and the size left after that many IFDs. With 2 the reduced image
    // replaces width and height, but 150 dpi stays because it has no resolution of its own. With 0
    // nothing is read, giving zeros and nulls. The largest 32-bit limit gives the same as 3.
    struct Case {
        const char* ifds;
        json expected;
    } cases[] = {
        {"0", json::parse(R"({"width": 0, "height": 0, "xResolution": 0, "yResolution": 0,
            "xResolutionRational": null, "yResolutionRational": null, "resolutionUnit": null})")},
        {"1", json::parse(R"({"width": 64, "height": 32, "xResolution": 150, "yResolution": 150,
            "xResolutionRational": [150, 1], "yResolutionRational": [150, 1], "resolutionUnit": "inch"})")},
        {"2", json::parse(R"({"width": 16, "height": 8, "xResolution": 150, "yResolution": 150,
            "xResolutionRational": [150, 1], "yResolutionRational": [150, 1], "resolutionUnit": "inch"})")},
        {"3", json::parse(R"({"width": 64, "height": 32, "xResolution": 300, "yResolution": 300,
            "xResolutionRational": [300, 1], "yResolutionRational": [300, 1], "resolutionUnit": "inch"})")},
        {"4294967295", json::parse(R"({"width": 64, "height": 32, "xResolution": 300, "yResolution": 300,
            "xResolutionRational": [300, 1], "yResolutionRational": [300, 1], "resolutionUnit": "inch"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--ifds ") + c.ifds);
        auto run = runTool({"size", "--json", "--ifds", c.ifds, "samples/multipage.tif"});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        // The table is const and leaves out the file name, so a copy takes it.
        json expected = c.expected;
        expected["file"] = "samples/multipage.tif";
        // Even a single file is reported inside an array. Comparing parsed values ignores spacing
        // and key order.
        EXPECT_EQ(json::parse(run.out), json::array({expected}));
    }
}

// Three values have the top bit set, so signed 32-bit printing would show -1, -2147483648 and
// -2/1.
TEST(Size, NumbersAreUnsigned) {
    TempFile file(TiffBuilder()
                      .ifd()
                      .longValue(tifftest::kImageWidth, 0xFFFFFFFF)
                      .longValue(tifftest::kImageLength, 0x80000000)
                      .rational(tifftest::kXResolution, 0xFFFFFFFE, 1)
                      .rational(tifftest::kYResolution, 1, 1)
                      .build());
    auto run = runTool({"size", file.path()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out,
              std::string(file.path()) +
                  ": width 4294967295, height 2147483648, x resolution 4294967294/1 dpi, y resolution 1/1 dpi\n");

    run = runTool({"size", "--json", file.path()});
    // Output that is not JSON, or an empty array, throws here and fails the test.
    json size = json::parse(run.out).at(0);
    EXPECT_EQ(size["width"], 4294967295u);
    EXPECT_EQ(size["height"], 2147483648u);
}

}  // namespace
