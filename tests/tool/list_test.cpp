// `taglens list`: the listing of the samples (text and JSON against golden
// files), and the cases a listing must show as they are: value texts with
// any bytes, unknown tags and types, IFDs without entries, no IFD at all;
// and the entry bound that stops a hostile file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "batch_files.h"
#include "golden.h"
#include "hostile_files.h"
#include "json_document.h"
#include "run_tool.h"
#include "scratch_dir.h"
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
    json document = tooltest::parseJson(out);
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
                      .raw(65000, 99, 5, 7)
                      .build());

    auto run = runTool({"list", "--json", file.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    json entries = parsed(run.out).at(0).at("ifds").at(0).at("entries");
    EXPECT_EQ(entries[0]["text"], json::array({"caf\u00e9 \u0001\u001b[31m red"}));
    // A tag and type the tables do not know; neither the library nor the
    // tool decodes a value. The count is the file's; GetTag's is 0.
    EXPECT_EQ(entries[1], json::parse(R"({"tag": 65000, "name": null, "type": 99, "typeName": null,
                                          "count": 5, "libraryCount": 0, "dataOffset": 0, "text": [],
                                          "values": null})"));

    run = runTool({"list", file.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("caf\u00e9 \\x01\\x1b[31m red\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    // Its row: tag, type and count, in columns.
    auto isItsRow = [](const std::string& line) {
        std::istringstream columns(line);
        std::string tag, type, count, more;
        columns >> tag >> type >> count;
        return line.rfind("    6", 0) == 0 && tag == "65000" && type == "99" && count == "5" && !(columns >> more);
    };
    const std::vector<std::string> rows = tooltest::lines(run.out);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), isItsRow)) << run.out;
}

// JSON's "text" is the library's text split at each "\r" it puts in, so
// that joining the lines with "\r" gives the text back byte for byte: a
// text that ends in "\r" has an empty last line.
// Enumerated values named as the standards name them, after the value in
// text and as "meaning" beside "values" in JSON, by the IFD's numbering;
// a value they do not name has none.
TEST(List, ValuesNamedByTheStandards) {
    struct Case {
        std::uint16_t tag;
        std::vector<std::uint16_t> values;
        std::string row;  // the end of its text row
        json meaning;     // null: no "meaning" at all
    };
    const std::vector<Case> cases = {
        {254, {5}, "5 (reduced-resolution image, transparency mask)", {"reduced-resolution image, transparency mask"}},
        {259, {5}, "5 (LZW)", {"LZW"}},
        {259, {32773}, "32773 (PackBits)", {"PackBits"}},
        {262, {2}, "2 (RGB)", {"RGB"}},
        {266, {2}, "2 (low bit first)", {"low bit first"}},
        {274, {6}, "6 (right-top)", {"right-top"}},
        {284, {2}, "2 (planar)", {"planar"}},
        {296, {3}, "3 (centimetre)", {"centimetre"}},
        {317, {3}, "3 (floating point)", {"floating point"}},
        {338, {0, 2, 1}, "0,2,1 (unspecified; unassociated alpha; associated alpha)",
         {"unspecified", "unassociated alpha", "associated alpha"}},
        {339, {1, 1, 1}, "1,1,1 (unsigned integer)", {"unsigned integer", "unsigned integer", "unsigned integer"}},
        {339, {1, 9, 3}, "1,9,3 (unsigned integer; ?; floating point)", {"unsigned integer", nullptr, "floating point"}},
        {34850, {3}, "3 (aperture priority)", {"aperture priority"}},
        {37383, {5}, "5 (pattern)", {"pattern"}},
        {37383, {99}, "99", nullptr},
        {37385, {0x19}, "25 (fired, auto mode)", {"fired, auto mode"}},
        {37385, {0x10}, "16 (not fired, compulsory suppression)", {"not fired, compulsory suppression"}},
        {40961, {0xFFFF}, "65535 (uncalibrated)", {"uncalibrated"}},
        {41987, {1}, "1 (manual)", {"manual"}},
        {256, {5}, "5", nullptr},  // ImageWidth: a number, not a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Three values lie after the IFD, so that the library's text lists them.
        TempFile file(TiffBuilder().ifd().shorts(c.tag, c.values).build());
        auto run = runTool({"list", file.path()});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find("  " + c.row + "\n"), std::string::npos) << run.out;
        run = runTool({"list", "--json", file.path()});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const json entry = parsed(run.out).at(0).at("ifds").at(0).at("entries").at(0);
        if (c.meaning.is_null())
            EXPECT_FALSE(entry.contains("meaning")) << entry;
        else
            EXPECT_EQ(entry.value("meaning", json()), c.meaning) << entry;
    }
}

// RFC 4180 rows, each a list of cells.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') rows.back().back() += text[++i];
            else if (c == '"') quoted = false;
            else rows.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            rows.emplace_back(1);
        } else if (c != '\r') {
            rows.back().back() += c;
        }
    }
    rows.pop_back();  // after the last line end
    return rows;
}

// Every file has its rows in CSV: one per entry, with every value (all
// three rationals of GPSLatitude) as JSON gives them; one for a file
// without entries; one with the error for a file that failed, and after
// the rows of one stopped at the entry bound.
TEST(List, CsvHasRowsForEveryFile) {
    TempFile noIfd(Bytes{'I', 'I', 42, 0, 0, 0, 0, 0});
    TempFile latitude(TiffBuilder()
                          .ifd()
                          .outOfLine(2, 5, 3, tifftest::cat({tifftest::le32(48), tifftest::le32(1), tifftest::le32(30),
                                                              tifftest::le32(1), tifftest::le32(15), tifftest::le32(2)}))
                          .shortValue(259, 5)
                          .build());
    const std::string missing = std::string(latitude.path()) + ".missing";
    auto run = runTool({"list", "--csv", "--max-entries", "1", latitude.path(), noIfd.path(), missing});
    EXPECT_EQ(run.exitStatus, 1);
    const auto rows = csvRows(run.out);
    ASSERT_EQ(rows.size(), 5u) << run.out;
    const std::vector<std::string>& heading = rows[0];
    auto column = [&](const std::vector<std::string>& row, const std::string& name) {
        auto at = std::find(heading.begin(), heading.end(), name);
        return at == heading.end() || row.size() != heading.size() ? std::string("?") : row[at - heading.begin()];
    };
    for (const auto& row : rows) EXPECT_EQ(row.size(), heading.size()) << run.out;
    EXPECT_EQ(column(rows[1], "values"), "[[48,1],[30,1],[15,2]]");
    EXPECT_EQ(column(rows[1], "error"), "");
    // The bound stopped it after one entry: its error row follows.
    EXPECT_EQ(column(rows[2], "file"), latitude.path());
    EXPECT_EQ(column(rows[2], "tag"), "");
    EXPECT_NE(column(rows[2], "error").find("listing stopped after 1 entry ("), std::string::npos) << run.out;
    EXPECT_EQ(column(rows[3], "file"), noIfd.path());
    EXPECT_EQ(column(rows[3], "tag"), "");
    EXPECT_EQ(column(rows[3], "error"), "");
    EXPECT_EQ(column(rows[4], "file"), missing);
    EXPECT_NE(column(rows[4], "error").find("cannot open"), std::string::npos) << run.out;

    run = runTool({"list", "--csv", latitude.path()});
    const auto whole = csvRows(run.out);
    ASSERT_EQ(whole.size(), 3u) << run.out;
    EXPECT_EQ(column(whole[2], "meaning"), "[\"LZW\"]");
}

// BYTE and UNDEFINED values that are text read as text in a text listing,
// on one line cut at 60 characters with the value's bytes; others keep the
// library's text.
TEST(List, ByteValuesThatAreTextReadAsText) {
    auto bytesOf = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    std::string xmp = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n";
    xmp += std::string(200, ' ') + "</x:xmpmeta>";
    Bytes binary(100);
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i);
    struct Case {
        const char* label;
        Bytes file;
        std::string row;  // the end of its row
    } cases[] = {
        {"an XMP packet, cut",
         TiffBuilder().ifd().outOfLine(700, tifftest::kByte, static_cast<std::uint32_t>(xmp.size()), bytesOf(xmp)).build(),
         "  <?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?> <x:xmpmet ... (" + std::to_string(xmp.size()) +
             " bytes)\n"},
        {"ExifVersion, UNDEFINED", TiffBuilder().ifd().raw(36864, tifftest::kUndefined, 4, 0x32333230).build(),
         "  0232\n"},
        {"UTF-8 in UNDEFINED, a NUL at its end",
         TiffBuilder().ifd().outOfLine(37510, tifftest::kUndefined, 8, bytesOf(std::string("Z\xC3\xBCrich\0", 8))).build(),
         "  Z\xC3\xBCrich\n"},
        {"text with one byte in ten a control character keeps the library's text",
         TiffBuilder().ifd().outOfLine(40000, tifftest::kByte, 20, bytesOf("abcdefghi\x01jklmnopqr\x02")).build(),
         "  97,98,99,100,101,102,103,104,105,1,106"},
        {"binary bytes keep the library's text",
         TiffBuilder().ifd().outOfLine(34675, tifftest::kByte, 100, binary).build(), "  0,1,2,3,4,5,6,7,8,9,10,11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.file);
        auto run = runTool({"list", file.path()});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find(c.row), std::string::npos) << run.out;
    }
}

// A file cut inside its header: the library reads the missing offset as 0,
// and list and size say that it is missing, not 0.
TEST(List, AFileCutInItsHeaderSaysTheOffsetIsMissing) {
    TempFile four(Bytes{'I', 'I', 42, 0});
    const std::string warning = "warning: the file ends after 4 bytes, inside the 8-byte header: the first IFD "
                                "offset is missing\n";
    for (const char* command : {"list", "size"}) {
        SCOPED_TRACE(command);
        auto run = runTool({command, four.path()});
        EXPECT_EQ(run.err, "taglens: " + std::string(four.path()) + ": " + warning);
    }
    auto run = runTool({"list", four.path()});
    EXPECT_NE(run.out.find("first IFD at offset 0 (no IFD)\n  no IFDs\n"), std::string::npos) << run.out;
}

TEST(List, JsonTextLinesRebuildTheText) {
    auto lettersAndNul = [](std::size_t letters, char letter) {
        Bytes value(letters, static_cast<std::uint8_t>(letter));
        value.push_back(0);
        return value;
    };
    struct Case {
        const char* label;
        Bytes value;  // ASCII, count = its size
        std::vector<std::string> lines;
    } cases[] = {
        {"5 letters and a NUL", lettersAndNul(5, 'a'), {"aaaaa"}},
        {"59 letters and a NUL: no break", lettersAndNul(59, 'y'), {std::string(59, 'y')}},
        // The library breaks the line after the 60th letter, and the count
        // is used up: the text is the letters and "\r".
        {"60 letters, no NUL: a break at the end", Bytes(60, 'x'), {std::string(60, 'x'), ""}},
        {"129 letters and a NUL: 60, \"\\r\", 59, \"\\r\", 10", lettersAndNul(129, 'z'),
         {std::string(60, 'z'), std::string(59, 'z'), std::string(10, 'z')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto count = static_cast<std::uint32_t>(c.value.size());
        TempFile file(TiffBuilder().ifd().outOfLine(tifftest::kSoftware, tifftest::kAscii, count, c.value).build());
        for (const char* style : {"--json", "--json-lines"}) {
            auto run = runTool({"list", style, file.path()});
            ASSERT_EQ(run.exitStatus, 0) << run.err;
            json document = parsed(run.out);
            if (document.is_array()) document = document.at(0);
            EXPECT_EQ(document.at("ifds").at(0).at("entries").at(0).at("text"), json(c.lines)) << style;
        }
    }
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
             "text": ["5"], "values": [5]}], "subIfds": []},
             {"number": 2, "offset": null, "entryCount": 0, "entries": [], "subIfds": []}])")},
        {"an empty first IFD", TiffBuilder().ifd().build(), "  IFD 1  offset 8, no entries\n",
         json::parse(R"([{"number": 1, "offset": 8, "entryCount": 0, "entries": [], "subIfds": []}])")},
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

// The document with its keys in the order they came, so that dumping it
// again gives the same layout.
nlohmann::ordered_json ordered(const std::string& out) {
    nlohmann::ordered_json document = tooltest::parseOrderedJson(out);
    EXPECT_FALSE(document.is_discarded()) << "not JSON:\n" << out;
    return document;
}

// The JSON is written as text, not dumped from a document: its bytes must
// be those of the dump all the same (layout, escapes, key order), whatever
// bytes the values hold.
TEST(List, JsonIsByteForByteTheDumpOfItsDocument) {
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
    // Line breaks, empty lines and trailing spaces after every byte value.
    const std::string value = everyByte + "  \r \r\r x  ";
    TempFile hostile(TiffBuilder()
                         .ifd()
                         .outOfLine(tifftest::kImageDescription, tifftest::kAscii,
                                    static_cast<std::uint32_t>(value.size()), Bytes(value.begin(), value.end()))
                         .raw(65000, 99, 5, 7)
                         .ifd()
                         .ifd()
                         .shortValue(tifftest::kImageWidth, 5)
                         .build());
    TempFile noIfd(tifftest::header(0));
    std::vector<std::string> files = kSamples;
    files.push_back(hostile.path());
    files.push_back(noIfd.path());

    auto run = runTool(args({"list", "--json"}, files));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, ordered(run.out).dump(2) + "\n");

    run = runTool(args({"list", "--json-lines"}, files));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::size_t lines = 0;
    for (std::size_t start = 0; start < run.out.size(); ++lines) {
        std::size_t end = run.out.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "no line end after the last object";
        std::string line = run.out.substr(start, end - start);
        EXPECT_EQ(line, ordered(line).dump());
        start = end + 1;
    }
    EXPECT_EQ(lines, files.size());
}

// A listing of megabytes is not held in memory but moved to a temporary
// file as it grows, and read back when it is printed: it must come out
// whole and in order, here and from worker processes, text and JSON.
TEST(List, ListingsOfManyMegabytesComeOutWhole) {
    constexpr int kIfds = 3000;
    const std::string value(600, 'v');
    TiffBuilder builder;
    for (int i = 0; i < kIfds; ++i)
        builder.ifd().ascii(tifftest::kImageDescription, value).shortValue(tifftest::kImageWidth,
                                                                             static_cast<std::uint16_t>(i));
    TempFile big(builder.build());
    TempFile small(TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 7).build());
    const std::vector<std::string> files = {small.path(), big.path(), small.path()};

    auto here = runTool(args({"list"}, files));
    ASSERT_EQ(here.exitStatus, 0) << here.err;
    ASSERT_GT(here.out.size(), 3u * 1024 * 1024);
    EXPECT_EQ(here.out, runTool(args({"list", "--jobs", "2"}, files)).out);
    std::size_t ifdLines = 0;
    for (std::size_t at = here.out.find("\n  IFD "); at != std::string::npos; at = here.out.find("\n  IFD ", at + 1))
        ++ifdLines;
    EXPECT_EQ(ifdLines, static_cast<std::size_t>(kIfds + 2));
    EXPECT_NE(here.out.find("\n  IFD 3000  offset "), std::string::npos);

    for (const char* style : {"--json", "--json-lines"}) {
        SCOPED_TRACE(style);
        auto listed = runTool(args({"list", style}, files));
        ASSERT_EQ(listed.exitStatus, 0) << listed.err;
        EXPECT_EQ(listed.out, runTool(args({"list", style, "--jobs", "2"}, files)).out);
        if (std::string(style) == "--json") {
            nlohmann::ordered_json document = ordered(listed.out);
            EXPECT_EQ(listed.out, document.dump(2) + "\n");
            const auto& ifds = document.at(1).at("ifds");
            ASSERT_EQ(ifds.size(), static_cast<std::size_t>(kIfds));
            // The library breaks a long value into lines.
            std::string joined;
            for (const auto& line : ifds.back().at("entries").at(0).at("text")) joined += line.get<std::string>();
            EXPECT_EQ(joined, value);
            EXPECT_EQ(ifds.back().at("entries").at(1).at("text"), nlohmann::ordered_json::array({std::to_string(kIfds - 1)}));
        }
    }
}

// IFDs that share one table of 65,535 entries: three of them are 196,605
// entries in 786 KB. The bound cuts a listing at exactly N entries, inside
// an IFD or at its end, and reads no further; a file of no more than N
// entries is listed whole.
TEST(List, EntryBoundCutsAListingAtExactlyNEntries) {
    constexpr std::size_t kTable = tifftest::hostile::kMaxEntryCount;
    TempFile threeIfds(tifftest::hostile::sharedEntryTable(3));
    TempFile oneIfd(tifftest::hostile::sharedEntryTable(1));
    struct Case {
        const TempFile& file;
        std::vector<std::string> bound;
        std::vector<std::size_t> entriesPerIfd;  // what the listing holds
        bool truncated;
    } cases[] = {
        {threeIfds, {"--max-entries", "10"}, {10}, true},
        {threeIfds, {"--max-entries=65535"}, {kTable}, true},  // the next IFD's entries would pass it
        {threeIfds, {"--max-entries", "65545"}, {kTable, 10}, true},
        {oneIfd, {"--max-entries", "65535"}, {kTable}, false},
        {oneIfd, {"--max-entries", "0"}, {kTable}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bound));
        auto run = runTool(args(args({"list", "--json-lines"}, c.bound), {c.file.path()}));
        EXPECT_EQ(run.exitStatus, c.truncated ? 1 : 0);
        json listing = parsed(run.out);
        std::vector<std::size_t> entriesPerIfd;
        std::size_t listed = 0;
        for (const json& ifd : listing.at("ifds")) {
            entriesPerIfd.push_back(ifd.at("entries").size());
            EXPECT_EQ(ifd.at("entryCount"), ifd.at("entries").size());
            listed += ifd.at("entries").size();
        }
        EXPECT_EQ(entriesPerIfd, c.entriesPerIfd);
        if (c.truncated) {
            EXPECT_EQ(listing.value("truncated", false), true);
            EXPECT_EQ(listing.value("listedEntries", 0u), listed);
            EXPECT_EQ(run.err, "taglens: " + std::string(c.file.path()) + ": listing stopped after " +
                                   std::to_string(listed) +
                                   " entries (--max-entries N raises the bound, 0 lifts it)\n");
        } else {
            EXPECT_FALSE(listing.contains("truncated"));
            EXPECT_EQ(run.err, "");
        }
    }

    auto text = runTool({"list", "--max-entries", "10", threeIfds.path()});
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_EQ(tooltest::lines(text.out).size(), 3u + 1 + 10 + 1);  // path, header, IFD, heading, rows, the mark
    EXPECT_EQ(tooltest::lines(text.out).back(), "  stopped after 10 entries (--max-entries)");
    EXPECT_EQ(text.err, tooltest::lines(text.err).front() + "\n");
}

// A cut file among whole ones, its listing long enough to go to the spool:
// workers print the same bytes, and the run exits 1 for it.
TEST(List, EntryBoundInWorkersGivesWhatOneProcessGives) {
    TempFile shared(tifftest::hostile::sharedEntryTable(2));
    TempFile small(TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 7).build());
    const std::vector<std::string> files = {small.path(), shared.path(), small.path()};
    tooltest::expectWorkersGiveWhatOneProcessGives(
        {{"list", "--max-entries", "30000"}, {"list", "--max-entries", "30000", "--json"}}, files, "", {"2"});
}

// Files built to cost without end through their sub-IFDs, each stopped
// by the file's one budget in every output style: the entry bound counts
// the sub-IFDs' entries (a file of 28 bytes whose sub-IFD claims 65,535
// entries past its end), one IFD with its sub-IFDs holds and writes at most
// 64 MiB (4,096 sub-IFDs of 65,535 entries each; 4,096 sub-IFDs over one
// text of 2 KB of control bytes), and the output bound cuts before it.
TEST(List, SubIfdsAreBoundedByTheFilesBudget) {
    namespace hostile = tifftest::hostile;
    TempFile pastTheEnd(hostile::subIfdPastTheEnd());
    TempFile pointers(hostile::subIfdPointers(4096));
    TempFile overOneText(hostile::subIfdsOverOneText(4096));
    constexpr std::size_t kOneIfd = 64u << 20;
    struct Case {
        const TempFile& file;
        std::vector<std::string> bound;
        std::string why;          // in the message on stderr
        std::size_t mostEntries;  // listedEntries at most
        std::size_t mostBytes;    // of output at most
    } cases[] = {
        {pastTheEnd, {"--max-entries", "10"}, "after 10 entries (--max-entries", 10, 16 * 1024},
        {pointers, {}, "would hold or write more than 64 MiB", 65535 * 3, kOneIfd},
        {pointers, {"--max-entries", "0"}, "would hold or write more than 64 MiB", 65535 * 3, kOneIfd},
        {overOneText, {}, "would hold or write more than 64 MiB", 61440, kOneIfd},
        {overOneText, {"--max-output-bytes", "1000000"}, "before its output could pass 1000000 bytes", 61440, 1000000},
    };
    for (const Case& c : cases) {
        for (const char* style : {"--json", "--csv", "--text"}) {
            SCOPED_TRACE(std::string(c.file.path()) + " " + style + " " + ::testing::PrintToString(c.bound));
            std::vector<std::string> command = {"list"};
            if (std::string(style) != "--text") command.push_back(style);
            auto run = runTool(args(args(command, c.bound), {c.file.path()}));
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
            EXPECT_LE(run.out.size(), c.mostBytes);
            if (std::string(style) == "--json") {
                // The array of listings and each one's own fields.
                json document = tooltest::parseJsonOutline(run.out, 2);
                ASSERT_FALSE(document.is_discarded()) << "not JSON";
                json listing = document.at(0);
                EXPECT_EQ(listing.at("truncated"), true);
                EXPECT_LE(listing.at("listedEntries").get<std::size_t>(), c.mostEntries);
                EXPECT_GT(listing.at("listedEntries").get<std::size_t>(), 1u);
            }
        }
    }
    // The sub-IFD's entries are those the bound allows: the SubIFDs entry
    // of IFD 1, then 9 of the sub-IFD's.
    json listing = parsed(runTool({"list", "--json-lines", "--max-entries", "10", pastTheEnd.path()}).out);
    EXPECT_EQ(listing.at("ifds").at(0).at("entries").size(), 1u);
    EXPECT_EQ(listing.at("ifds").at(0).at("subIfds").at(0).at("entries").size(), 9u);
    // With no bound but the file's own, the 28 bytes list whole.
    auto whole = runTool({"list", "--json-lines", "--max-entries", "0", pastTheEnd.path()});
    EXPECT_EQ(whole.exitStatus, 0) << whole.err;
    EXPECT_EQ(parsed(whole.out).at("ifds").at(0).at("subIfds").at(0).at("entryCount"), 65535);
}

// The hostile files in their big-endian and BigTIFF forms, which the
// tool reads itself, meet the bounds of the little-endian listing in the
// same words: the exit status, the line on stderr, "truncated" and the
// count of entries in JSON, the mark that ends the text. Where a form holds
// other entries than the little-endian file, the count may differ: the
// library lists a sub-IFD's entries past the end of the file as zeros
// (the tool's reader lists the entries in the file alone), and BigTIFF's
// shared table, whose counts are its value offsets, has its texts in the
// file.
// One test per hostile file, each of them listings of tens of megabytes:
// under Wine they run side by side.
class EveryFormMeetsTheBounds : public testing::TestWithParam<std::string> {};

TEST_P(EveryFormMeetsTheBounds, OfTheLittleEndianListing) {
    namespace hostile = tifftest::hostile;
    using Form = tifftest::Form;
    enum Twins { kSameEntries, kOtherCountInBigTiff, kListedWhole };
    auto sharedTable = [](const Form& f) {
        return hostile::sharedEntryTable(3, hostile::SharedEntries::kTextsPastTheEnd, f);
    };
    struct Case {
        std::string name;
        std::function<Bytes(const Form&)> file;
        std::vector<std::string> bound;
        Twins twins;
    } cases[] = {
        {"sub-IFD pointers", [](const Form& f) { return hostile::subIfdPointers(4096, f); }, {}, kSameEntries},
        {"sub-IFD pointers", [](const Form& f) { return hostile::subIfdPointers(4096, f); },
         {"--max-output-bytes", "100000"}, kSameEntries},
        {"sub-IFD pointers", [](const Form& f) { return hostile::subIfdPointers(4096, f); },
         {"--max-entries", "10"}, kSameEntries},
        {"sub-IFDs over one text", [](const Form& f) { return hostile::subIfdsOverOneText(4096, f); }, {},
         kSameEntries},
        {"sub-IFDs over one text", [](const Form& f) { return hostile::subIfdsOverOneText(4096, f); },
         {"--max-output-bytes", "300000"}, kSameEntries},
        {"shared entry table", sharedTable, {}, kOtherCountInBigTiff},
        {"shared entry table", sharedTable, {"--max-output-bytes", "100000"}, kOtherCountInBigTiff},
        {"shared entry table", sharedTable, {"--max-entries", "65545"}, kSameEntries},
        {"sub-IFD past the end", [](const Form& f) { return hostile::subIfdPastTheEnd(f); },
         {"--max-entries", "10"}, kListedWhole},
    };
    // The words of a run, without its file's name and, where asked, its
    // count of entries: the exit status, stderr, and the close of its
    // output (JSON's "truncated" and "listedEntries", the text's mark),
    // read from the end of outputs of tens of megabytes.
    auto words = [](const tooltest::ToolRun& run, const std::string& path, bool withCount) {
        const std::size_t lastLine = run.out.find_last_of('\n', run.out.size() < 2 ? 0 : run.out.size() - 2);
        std::string text = std::to_string(run.exitStatus) + "|" + run.err + "|" +
                           run.out.substr(std::min(run.out.size(), lastLine == std::string::npos ? 0 : lastLine + 1));
        const std::size_t close = run.out.rfind("\"truncated\"");
        if (close != std::string::npos) text += run.out.substr(close);
        for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "FILE");
        // A whole listing ends with an entry of its own, a cut one with the mark.
        if (run.exitStatus == 0) text = text.substr(0, text.rfind('|'));
        if (!withCount) {
            text = std::regex_replace(text, std::regex("after [0-9]+ entr(y|ies)"), "after N entries");
            text = std::regex_replace(text, std::regex("\"listedEntries\": [0-9]+"), "\"listedEntries\": N");
        }
        return text;
    };
    std::size_t ofThisFile = 0;
    for (const Case& c : cases) {
        if (c.name != GetParam()) continue;
        ++ofThisFile;
        TempFile little(c.file(Form{}));
        for (const std::string style : {"--json", "text"}) {
            std::vector<std::string> command = args({"list"}, c.bound);
            if (style != "text") command.push_back(style);
            auto expected = runTool(args(command, {little.path()}));
            for (const Form form : {Form{true, false}, Form{false, true}, Form{true, true}}) {
                SCOPED_TRACE(c.name + " " + style + " " + ::testing::PrintToString(c.bound) +
                             (form.bigEndian ? " MM" : " II") + (form.bigTiff ? " BigTIFF" : ""));
                TempFile twin(c.file(form));
                auto run = runTool(args(command, {twin.path()}));
                if (c.twins == kListedWhole) {
                    EXPECT_EQ(expected.exitStatus, 1);
                    EXPECT_EQ(run.exitStatus, 0) << run.err;
                    EXPECT_EQ(run.err, "");
                    continue;
                }
                const bool sameCount = c.twins == kSameEntries || !form.bigTiff;
                EXPECT_EQ(words(run, twin.path(), sameCount), words(expected, little.path(), sameCount));
                if (c.bound.size() == 2 && c.bound[0] == "--max-output-bytes") {
                    EXPECT_LE(run.out.size(), std::stoull(c.bound[1]));
                }
            }
        }
    }
    EXPECT_GT(ofThisFile, 0u) << "no case lists " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(ByFile, EveryFormMeetsTheBounds,
                         testing::Values("sub-IFD pointers", "sub-IFDs over one text", "shared entry table",
                                         "sub-IFD past the end"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ' || c == '-') c = '_';
                             return name;
                         });

// The output bound counts what each value writes beside it: 65,536 Flash
// values of 95 ("fired, return light detected, auto mode, red-eye
// reduction") write 6 MB of JSON from 128 KB, more than their numbers and
// text alone come to; with a bound of 5,000,000 bytes the listing stops
// before the entry, in every style.
TEST(List, TheOutputBoundCountsEachValuesMeaning) {
    constexpr std::uint32_t kFlash = 37385, kValues = 65536;
    Bytes values;
    for (std::uint32_t i = 0; i < kValues; ++i) values.insert(values.end(), {95, 0});
    TempFile flash(TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 7).outOfLine(kFlash, 3, kValues, values).build());
    for (const char* style : {"--json", "--csv", "--text"}) {
        SCOPED_TRACE(style);
        std::vector<std::string> command = {"list", "--max-output-bytes", "5000000"};
        if (std::string(style) != "--text") command.push_back(style);
        auto run = runTool(args(command, {flash.path()}));
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_NE(run.err.find("listing stopped after 1 entry, before its output could pass 5000000 bytes"),
                  std::string::npos)
            << run.err;
        EXPECT_LE(run.out.size(), 5'000'000u);
    }
    auto whole = runTool({"list", "--json", flash.path()});
    EXPECT_EQ(whole.exitStatus, 0) << whole.err;
    EXPECT_GT(whole.out.size(), 5'000'000u);
}

// The hostile files among ordinary ones in workers: each cut file fails
// alone, with the bytes one process prints, and the others are listed.
TEST(List, BoundedSubIfdsInWorkersGiveWhatOneProcessGives) {
    TempFile pastTheEnd(tifftest::hostile::subIfdPastTheEnd());
    TempFile pointers(tifftest::hostile::subIfdPointers(256));
    TempFile small(TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 7).build());
    const std::vector<std::string> files = {small.path(), pastTheEnd.path(), pointers.path(), small.path()};
    tooltest::expectWorkersGiveWhatOneProcessGives(
        {{"list", "--max-entries", "30000"}, {"list", "--max-entries", "30000", "--json"},
         {"list", "--max-entries", "30000", "--csv"}},
        files, "", {"2"});
}

// Cells that cannot act: a value a spreadsheet would run as a formula
// gets a leading "'" (unless --csv-raw), and control characters and
// bidirectional controls reach neither a terminal nor a viewer as they
// are, in CSV as in text; a file name is guarded the same way.
TEST(List, CsvCellsCannotRunOrEscape) {
    struct Case {
        std::string value;  // the ImageDescription's bytes
        std::string cell;   // its text cell, as the row holds it
        std::string raw;    // with --csv-raw
        std::string text;   // in the text listing
    } cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"",
         "\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", "=HYPERLINK(\"http://x\",\"y\")"},
        {"+1", "'+1", "+1", "+1"},
        {"-1", "'-1", "-1", "-1"},
        {"@SUM(A1)", "'@SUM(A1)", "@SUM(A1)", "@SUM(A1)"},
        {"\tx", "\\x09x", "\\x09x", "\\x09x"},  // escaped first, so it no longer begins with TAB
        {"\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07", "\\x1b]52;c;aGk=\\x07", "\\x1b]52;c;aGk=\\x07"},
        {"a\xe2\x80\xae" "b", "a\\xe2\\x80\\xae" "b", "a\\xe2\\x80\\xae" "b", "a\\xe2\\x80\\xae" "b"},
        {"a\xe2\x81\xa6" "b", "a\\xe2\\x81\\xa6" "b", "a\\xe2\\x81\\xa6" "b", "a\\xe2\\x81\\xa6" "b"},
        {"caf\xc3\xa9 a=b", "caf\xc3\xa9 a=b", "caf\xc3\xa9 a=b", "caf\xc3\xa9 a=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TempFile file(TiffBuilder().ifd().ascii(tifftest::kImageDescription, c.value).build());
        auto csv = runTool({"list", "--csv", file.path()});
        ASSERT_EQ(csv.exitStatus, 0) << csv.err;
        const std::string row = tooltest::lines(csv.out).at(1);
        EXPECT_EQ(row.substr(0, row.find(",ASCII,")), std::string(file.path()) + ",,1,270,ImageDescription,2");
        // The text cell, then textEncoding (empty) and the values' JSON.
        EXPECT_NE(row.find("," + c.cell + ",,\"[\""), std::string::npos) << csv.out;
        // No cell holds a control as it is; the values' JSON escapes them
        // its own way, and still reads back as the value.
        for (std::string_view acting : {"\t", "\x1b", "\x07", "\xe2\x80\xae", "\xe2\x81\xa6"})
            EXPECT_EQ(row.find(acting), std::string::npos) << csv.out;
        EXPECT_EQ(json::parse(csvRows(csv.out).at(1).at(12)), json::array({c.value})) << csv.out;
        auto raw = runTool({"list", "--csv", "--csv-raw", file.path()});
        EXPECT_NE(raw.out.find("," + c.raw + ",,\"[\""), std::string::npos) << raw.out;
        auto text = runTool({"list", file.path()});
        EXPECT_NE(text.out.find(c.text), std::string::npos) << text.out;
    }
    // A name: guarded in CSV, escaped on a terminal.
    tooltest::ScratchDir dir;
    const std::string name = "=a\xe2\x80\xae.tif";
    tooltest::writeFile(std::filesystem::u8path(dir.path()) / std::filesystem::u8path(name),
                        TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 1).build());
    auto csv = runTool({"size", "--csv", name}, dir.path());
    const std::string shown = "'=a\\xe2\\x80\\xae.tif,";
    EXPECT_EQ(tooltest::lines(csv.out).at(1).substr(0, shown.size()), shown) << csv.out;
    auto terminal = runTool({"list", "--terminal-output", name}, dir.path());
    EXPECT_EQ(tooltest::lines(terminal.out).at(0), "=a\\xe2\\x80\\xae.tif") << terminal.out;
}

}  // namespace
