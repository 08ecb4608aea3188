// The map of every file of the test data, hostile files among them, built
// in process: no region of the check is lost on the way to the bar (the
// counts of the segments add up to the regions placed), the segments run
// in file order and stay within the bound, every link on the page lands,
// and the page stays under 5 MB. What the page shows is tested in a browser
// (map_browser_test.py).
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "output/map_html.h"
#include "reading/file_map.h"
#include "temp_file.h"
#include "test_data_files.h"

namespace {

constexpr std::size_t kLargestPage = 5'000'000;

TEST(FileMap, EveryFileOfTheTestDataMapsWithinItsBounds) {
    std::size_t mapped = 0;
    for (const tooltest::TestDataFile& file : tooltest::allTestData()) {
        SCOPED_TRACE(file.name);
        tifftest::TempFile copy(file.bytes);
        tool::FileMap map = tool::buildFileMap(copy.path());
        if (map.verdict == tool::CheckVerdict::kNotChecked || map.verdict == tool::CheckVerdict::kFailed) {
            EXPECT_FALSE(map.reason.empty());
            continue;
        }
        ++mapped;
        std::size_t counted = 0;
        for (std::size_t i = 0; i < map.segments.size(); ++i) {
            const tool::MapSegment& segment = map.segments[i];
            if (segment.kind != tool::SegmentKind::kUnreferenced) counted += segment.count;
            if (i > 0) {
                EXPECT_LE(map.segments[i - 1].offset, segment.offset) << "segment " << i;
            }
        }
        EXPECT_EQ(counted, map.regionCount);
        EXPECT_LE(map.segments.size(), tool::kMostSegments);

        const std::string page = tool::mapHtml(map);
        EXPECT_LT(page.size(), kLargestPage);
        std::set<std::string> ids;
        const std::regex id(R"( id="([^"]+)\")"), href(R"( href="#([^"]*)\")");
        for (std::sregex_iterator it(page.begin(), page.end(), id), end; it != end; ++it) ids.insert((*it)[1]);
        std::size_t broken = 0;
        for (std::sregex_iterator it(page.begin(), page.end(), href), end; it != end; ++it)
            broken += ids.count((*it)[1]) == 0;
        EXPECT_EQ(broken, 0u) << "links that lead nowhere";
    }
    EXPECT_GT(mapped, 0u);
}

}  // namespace
