// The ending a cut gives a JSON listing part-way (in a worker that ends
// there, the tool prints it after the pieces that came), in process.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "exports/listing.h"
#include "output/json_output.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using tifftest::TempFile;
using tifftest::TiffBuilder;

// A cut after any IFD (a worker that ends there) closes the JSON so far
// with the writer's cut ending: the object is then what a dump of it
// gives, in either style, with "truncated", "listedEntries" and "error";
// and making the ending leaves the writer as it was, so the whole listing
// is the same bytes as one that never made an ending.
TEST(JsonCutEnding, ACutAfterAnyIfdClosesTheJsonSoFar) {
    TempFile file(TiffBuilder()
                      .ifd()
                      .shortValue(tifftest::kImageWidth, 5)
                      .ascii(tifftest::kImageDescription, "one")
                      .ifd()
                      .ifd()
                      .shortValue(tifftest::kImageWidth, 7)
                      .build());
    const std::string path = file.path();
    const std::string why = "the worker process ended while on this file";
    // Lists `path` into `out`, and after each IFD the text with its ending.
    struct EndingAfterEachIfd final : tool::ListingVisitor {
        tool::ListingJsonWriter& writer;
        const std::string& out;
        const std::string& why;
        bool makeEndings;
        std::vector<std::string> cuts;
        std::vector<std::uint64_t> entries;  // listed up to each cut
        EndingAfterEachIfd(tool::ListingJsonWriter& writer, const std::string& out, const std::string& why, bool makeEndings)
            : writer(writer), out(out), why(why), makeEndings(makeEndings) {}
        void header(const tool::Header& header) override { writer.header(header); }
        void ifd(const tool::Ifd& ifd) override {
            writer.ifd(ifd);
            entries.push_back((entries.empty() ? 0 : entries.back()) + tool::entriesWithSubIfds(ifd));
            if (makeEndings) cuts.push_back(out + writer.cutEnding(entries.back(), why));
        }
    };
    for (tool::OutputStyle style : {tool::OutputStyle::kJsonArray, tool::OutputStyle::kJsonLines}) {
        const bool lines = style == tool::OutputStyle::kJsonLines;
        SCOPED_TRACE(lines ? "JSON lines" : "JSON array");
        std::string out, plainOut;
        tool::ListingJsonWriter writer(path, style, out), plainWriter(path, style, plainOut);
        EndingAfterEachIfd listing(writer, out, why, true), plain(plainWriter, plainOut, why, false);
        ASSERT_EQ(tool::visitListing(path, listing, {}, tool::Inventory::kSubIfdsAndValues).error, "");
        ASSERT_EQ(tool::visitListing(path, plain, {}, tool::Inventory::kSubIfdsAndValues).error, "");
        ASSERT_EQ(listing.cuts.size(), 3u);
        for (std::size_t i = 0; i < listing.cuts.size(); ++i) {
            SCOPED_TRACE(i);
            // An element of the array is indented one level, as dump(2) indents it there.
            const std::string document = lines ? listing.cuts[i] : "[\n  " + listing.cuts[i] + "\n]\n";
            const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(document, nullptr, false);
            ASSERT_FALSE(parsed.is_discarded()) << document;
            EXPECT_EQ(document, lines ? parsed.dump() + "\n" : parsed.dump(2) + "\n");
            const auto& object = lines ? parsed : parsed.at(0);
            EXPECT_EQ(object.at("ifds").size(), i + 1);
            EXPECT_EQ(object.at("truncated"), true);
            EXPECT_EQ(object.at("listedEntries"), listing.entries[i]);
            EXPECT_EQ(object.at("error"), why);
        }
        writer.finish();
        plainWriter.finish();
        EXPECT_EQ(out, plainOut);
    }
}

}  // namespace
