// `taglens list`: the listing of the samples (text and JSON against golden
// files), and the cases a listing must show as they are: value texts with
// any bytes, unknown tags and types, IFDs without entries, no IFD at all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "golden.h"
#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using nlohmann::json;
using tifftest::Bytes;
using tifftest::TempFile;
using tifftest::TiffBuilder;
using tooltest::runTool;

const std::vector<std::string>& kSamples = tooltest::sampleFiles();

std::vector<std::string> args(std::vector<std::string> head, const std::vector<std::string>& files) {
    head.insert(head.end(), files.begin(), files.end());
    return head;
}

json parsed(const std::string& out) {
    json document = json::parse(out, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << "not JSON:\n" << out;
    return document;
}

TEST(List, SamplesAsText) {
    auto run = runTool(args({"list"}, kSamples));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "taglens: " + std::to_string(kSamples.size()) + " files: " + std::to_string(kSamples.size()) +
                           " done, 0 failed\n");
    tooltest::expectGoldenText(run.out, "list_samples.txt");
}

TEST(List, SamplesAsJson) {
    auto run = runTool(args({"list", "--json"}, kSamples));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "taglens: " + std::to_string(kSamples.size()) + " files: " + std::to_string(kSamples.size()) +
                           " done, 0 failed\n");
    tooltest::expectGoldenJson(run.out, "list_samples.json");
}

// Bytes from a file reach JSON as Latin-1 characters with control
// characters escaped, and the terminal as \xNN: no byte breaks either.
TEST(List, AnyValueBytesGiveValidJsonAndSafeText) {
    const std::string hostile = "caf\xE9 \x01\x1b[31m red";
    TempFile file(TiffBuilder()
                      .ifd()
                      .ascii(tifftest::kImageDescription, hostile)
                      // 60 letters and no NUL: the library's text ends in a line break.
                      .outOfLine(tifftest::kSoftware, tifftest::kAscii, 60, Bytes(60, 'x'))
                      .raw(65000, 99, 5, 7)
                      .build());

    auto run = runTool({"list", "--json", file.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    json entries = parsed(run.out).at(0).at("ifds").at(0).at("entries");
    EXPECT_EQ(entries[0]["text"], json::array({"caf\u00e9 \u0001\u001b[31m red"}));
    EXPECT_EQ(entries[1]["text"], json::array({std::string(60, 'x')}));
    // A tag and type the tables do not know; the library decodes no value.
    EXPECT_EQ(entries[2], json::parse(R"({"tag": 65000, "name": null, "type": 99, "typeName": null,
                                          "count": 0, "dataOffset": 0, "text": []})"));

    run = runTool({"list", file.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("caf\u00e9 \\x01\\x1b[31m red\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\n    65000 +99 +0\n"))) << run.out;
}

struct IfdShapeCase {
    const char* label;
    Bytes file;
    const char* textLines;  // what the listing says about the IFDs
    json ifds;              // the "ifds" array of the JSON listing
};

TEST(List, IfdsWithoutEntriesAndFilesWithoutIfds) {
    const IfdShapeCase cases[] = {
        {"an empty IFD after one with an entry",
         TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 5).ifd().build(), "  IFD 2  no entries\n",
         json::parse(R"([{"number": 1, "offset": 8, "entryCount": 1, "entries": [{"tag": 256,
             "name": "ImageWidth", "type": 3, "typeName": "SHORT", "count": 1, "dataOffset": 0,
             "text": ["5"]}]}, {"number": 2, "offset": null, "entryCount": 0, "entries": []}])")},
        {"an empty first IFD", TiffBuilder().ifd().build(), "  IFD 1  offset 8, no entries\n",
         json::parse(R"([{"number": 1, "offset": 8, "entryCount": 0, "entries": []}])")},
        {"a first IFD offset of 0", tifftest::header(0), "  no IFDs\n", json::array()},
    };
    for (const IfdShapeCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.file);
        auto run = runTool({"list", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find(c.textLines), std::string::npos) << run.out;

        run = runTool({"list", "--json", file.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(parsed(run.out).at(0).at("ifds"), c.ifds);
    }
}

}  // namespace
