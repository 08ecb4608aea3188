// The map of every file of the test data, hostile files among them, built
// in process: no region of the check is lost on the way to the bar (the
// counts of the segments add up to the regions placed), the segments run
// in file order and stay within the bound, every link on the page lands,
// and the page stays under 5 MB. What the page shows is tested in a browser
// (map_browser_test.py).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "output/map_html.h"
#include "map/file_map.h"
#include "temp_file.h"
#include "test_data_files.h"
#include "tiff_builder.h"

namespace {

constexpr std::size_t kLargestPage = 5'000'000;

// The values of every attribute that starts with `opening` (` id="`, say).
std::vector<std::string> attributes(const std::string& page, const std::string& opening) {
    std::vector<std::string> values;
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at)) {
        at += opening.size();
        values.push_back(page.substr(at, page.find('"', at) - at));
    }
    return values;
}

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
        const std::vector<std::string> idList = attributes(page, " id=\"");
        const std::set<std::string> ids(idList.begin(), idList.end());
        std::size_t broken = 0;
        for (const std::string& target : attributes(page, " href=\"#")) broken += ids.count(target) == 0;
        EXPECT_EQ(broken, 0u) << "links that lead nowhere";
    }
    EXPECT_GT(mapped, 0u);
}

// A link back is drawn for a sub-IFD pointer, or the chain's last link,
// that leads to an IFD already drawn; no other entry's value leads
// anywhere, whatever number it holds.
TEST(FileMap, LinksBackAreThePointersThatLeadBack) {
    using tifftest::TiffBuilder;
    constexpr std::uint16_t kSubIfds = 330;
    struct Case {
        const char* name;
        tifftest::Bytes bytes;
        std::vector<std::string> labels;
    } cases[] = {
        {"SubIFDs leads to its own IFD",
         TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 7).raw(kSubIfds, tifftest::kLong, 1, 8).build(),
         {"loop: the SubIFDs pointer of IFD 1 leads back to IFD 1 (offset 8)"}},
        {"SubIFDs after 8,000 entries, beyond the first piece of the table read",
         [] {
             TiffBuilder builder;
             builder.ifd();
             for (std::uint16_t tag = 40000; tag < 48000; ++tag) builder.shortValue(tag, 1);
             return builder.raw(kSubIfds, tifftest::kLong, 1, 8).build();
         }(),
         {"loop: the SubIFDs pointer of IFD 1 leads back to IFD 1 (offset 8)"}},
        {"a width that is an IFD's offset", TiffBuilder().ifd().longValue(tifftest::kImageWidth, 8).build(), {}},
        {"the last link leads to IFD 1",
         [] {
             tifftest::Bytes bytes = TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 7).build();
             bytes.at(8 + 2 + 12) = 8;  // the link after IFD 1's one entry
             return bytes;
         }(),
         {"loop: the link of IFD 1 leads back to IFD 1 (offset 8)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tifftest::TempFile file(c.bytes);
        tool::FileMap map = tool::buildFileMap(file.path());
        std::vector<std::string> labels;
        for (const tool::MapBackLink& link : map.backLinks) labels.push_back(link.label);
        EXPECT_EQ(labels, c.labels);
    }
}

}  // namespace
