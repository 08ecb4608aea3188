// `taglens list` as an inventory: each entry's values by its type beside
// the library's text, and the sub-IFDs listed under their parent. Each case
// is the entry's bytes and the "values" they give.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using nlohmann::json;
using tifftest::Bytes;
using tifftest::TempFile;
using tifftest::TiffBuilder;
using tooltest::runTool;

// Types and tags the library's tests have no names for.
constexpr std::uint16_t kSByte = 6, kSShort = 8, kSLong = 9, kSRational = 10, kFloat = 11, kDouble = 12, kIfd = 13;
constexpr std::uint16_t kXmp = 700, kGpsIfd = 34853, kInteroperabilityIfd = 40965, kSubIfds = 330,
                        kIccProfile = 34675, kGeoDoubleParams = 34736, kArtist = 315, kAnyTag = 65001;

Bytes le64(std::uint64_t v) { return tifftest::cat({tifftest::le32(static_cast<std::uint32_t>(v)), tifftest::le32(v >> 32)}); }

Bytes doubleBytes(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return le64(bits);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The first IFD's one entry, listed as JSON Lines.
json listedEntry(const Bytes& file) {
    TempFile tiff(file);
    auto run = runTool({"list", "--json-lines", tiff.path()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return json::parse(run.out).at("ifds").at(0).at("entries").at(0);
}

TEST(Inventory, ValuesOfEveryTypeAndShape) {
    std::vector<std::uint32_t> thousand(1000);
    for (std::uint32_t i = 0; i < thousand.size(); ++i) thousand[i] = 100000 + i;
    Bytes icc(3000);
    for (std::size_t i = 0; i < icc.size(); ++i) icc[i] = static_cast<std::uint8_t>(i);
    json thousandValues = json::array();
    for (std::uint32_t v : thousand) thousandValues.push_back(v);

    struct Case {
        const char* label;
        TiffBuilder file;
        json values;
        bool truncated;
    } cases[] = {
        {"BYTE in the field", TiffBuilder().ifd().bytes(kAnyTag, {1, 2, 255}), json::parse("[1, 2, 255]"), false},
        {"SBYTE in the field", TiffBuilder().ifd().raw(kAnyTag, kSByte, 2, 0xFF80), json::parse("[-128, -1]"), false},
        {"SHORT count 2: PageNumber 0,2 split", TiffBuilder().ifd().shorts(tifftest::kPageNumber, {0, 2}),
         json::parse("[0, 2]"), false},
        {"SSHORT", TiffBuilder().ifd().raw(kAnyTag, kSShort, 2, 0x8000FFFF), json::parse("[-1, -32768]"), false},
        {"LONG out of line", TiffBuilder().ifd().longs(kAnyTag, {1, 0xFFFFFFFF, 3}),
         json::parse("[1, 4294967295, 3]"), false},
        {"SLONG", TiffBuilder().ifd().raw(kAnyTag, kSLong, 1, 0xFFFFFFFE), json::parse("[-2]"), false},
        {"RATIONAL 3000000/10000", TiffBuilder().ifd().rational(tifftest::kXResolution, 3000000, 10000),
         json::parse("[[3000000, 10000]]"), false},
        {"SRATIONAL", TiffBuilder().ifd().outOfLine(kAnyTag, kSRational, 1, tifftest::cat({tifftest::le32(0xFFFFFFFF), tifftest::le32(3)})),
         json::parse("[[-1, 3]]"), false},
        {"FLOAT in the field", TiffBuilder().ifd().raw(kAnyTag, kFloat, 1, 0x3FC00000), json::parse("[1.5]"), false},
        {"DOUBLE: GeoTIFF parameters", TiffBuilder().ifd().outOfLine(kGeoDoubleParams, kDouble, 2, tifftest::cat({doubleBytes(0.5), doubleBytes(-2.25)})),
         json::parse("[0.5, -2.25]"), false},
        {"ASCII split at its NULs", TiffBuilder().ifd().outOfLine(kArtist, tifftest::kAscii, 8, text(std::string("one\0two\0", 8))),
         json::parse(R"(["one", "two"])"), false},
        {"ASCII in UTF-8", TiffBuilder().ifd().ascii(kArtist, "J\xC3\xBCrgen M\xC3\xBCller"),
         json::parse(R"(["Jürgen Müller"])"), false},
        {"IFD type", TiffBuilder().ifd().raw(kAnyTag, kIfd, 1, 1234), json::parse("[1234]"), false},
        {"1,000 LONGs, past the text's 2,047 characters", TiffBuilder().ifd().longs(kAnyTag, thousand), thousandValues, false},
        {"an ICC profile: a blob", TiffBuilder().ifd().outOfLine(kIccProfile, tifftest::kUndefined, 3000, icc),
         json::parse(R"({"length": 3000, "head": "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="})"), false},
        {"XMP as its XML", TiffBuilder().ifd().outOfLine(kXmp, tifftest::kByte, 12, text("<x:xmpmeta/>")),
         json::parse(R"(["<x:xmpmeta/>"])"), false},
        {"a type TIFF does not define", TiffBuilder().ifd().raw(kAnyTag, 99, 5, 7), nullptr, false},
        {"values past the end of the file", TiffBuilder().ifd().raw(kAnyTag, tifftest::kLong, 4, 0x00FFFF00),
         json::array(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        json entry = listedEntry(c.file.build());
        EXPECT_EQ(entry.at("values"), c.values);
        EXPECT_EQ(entry.value("truncated", false), c.truncated);
    }
}

// "count" is the file's for every type; where GetTag gives another (0 for
// the types the library does not render), "libraryCount" keeps it.
TEST(Inventory, CountsAreTheFilesForEveryType) {
    constexpr std::uint16_t kExifVersion = 36864;
    struct Case {
        const char* label;
        TiffBuilder file;
        std::uint32_t count;
        json libraryCount;  // null: none, the same as count
    } cases[] = {
        {"UNDEFINED ExifVersion of 4 bytes", TiffBuilder().ifd().raw(kExifVersion, tifftest::kUndefined, 4, 0x32333230),
         4, 0},
        {"SSHORT", TiffBuilder().ifd().raw(kAnyTag, kSShort, 2, 0x8000FFFF), 2, 0},
        {"DOUBLE", TiffBuilder().ifd().outOfLine(kGeoDoubleParams, kDouble, 2, tifftest::cat({doubleBytes(0.5), doubleBytes(1)})),
         2, 0},
        {"IFD", TiffBuilder().ifd().raw(kAnyTag, kIfd, 1, 1234), 1, 0},
        {"SHORT", TiffBuilder().ifd().shorts(tifftest::kPageNumber, {0, 2}), 2, nullptr},
        {"ASCII", TiffBuilder().ifd().ascii(kArtist, "abc"), 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        json entry = listedEntry(c.file.build());
        EXPECT_EQ(entry.at("count"), c.count);
        EXPECT_EQ(entry.value("libraryCount", json()), c.libraryCount);
    }
    // Text shows the same count.
    TempFile tiff(TiffBuilder().ifd().raw(kExifVersion, tifftest::kUndefined, 4, 0x32333230).build());
    auto run = runTool({"list", tiff.path()});
    EXPECT_NE(run.out.find("36864  ExifVersion  UNDEFINED      4"), std::string::npos) << run.out;
}

// The text stays the library's; the values say what it cut or joined.
TEST(Inventory, TextStaysTheLibrarysBesideTheValues) {
    json pageNumber = listedEntry(TiffBuilder().ifd().shorts(tifftest::kPageNumber, {0, 2}).build());
    EXPECT_EQ(pageNumber.at("text"), json::array({"131072"}));

    std::vector<std::uint32_t> many(1000, 4000000000u);
    json longList = listedEntry(TiffBuilder().ifd().longs(kAnyTag, many).build());
    std::string joined;
    for (const json& line : longList.at("text")) joined += line.get<std::string>();
    EXPECT_LT(joined.size(), 2048u);
    EXPECT_EQ(longList.at("values").size(), 1000u);

    // UTF-8 as UTF-8, other bytes as Latin-1 and said so, in text and values.
    json utf8 = listedEntry(TiffBuilder().ifd().ascii(kArtist, "J\xC3\xBCrgen").build());
    EXPECT_EQ(utf8.at("text"), json::array({"Jürgen"}));
    EXPECT_FALSE(utf8.contains("textEncoding"));
    json latin1 = listedEntry(TiffBuilder().ifd().ascii(kArtist, "caf\xE9").build());
    EXPECT_EQ(latin1.at("text"), json::array({"café"}));
    EXPECT_EQ(latin1.at("values"), json::array({"café"}));
    EXPECT_EQ(latin1.at("textEncoding"), "latin-1");

    // A character the library's break after 60 bytes cuts stays whole on
    // the line where it starts.
    std::string long59 = std::string(59, 'a') + "\xC3\xBC" + std::string(10, 'b');
    json broken = listedEntry(TiffBuilder().ifd().ascii(kArtist, long59).build());
    EXPECT_EQ(broken.at("text"), json::array({std::string(59, 'a') + "ü", std::string(10, 'b')}));
}

// 2,000 entries that each claim a gigabyte of LONGs in a 64 KiB file: the
// values read for the file stop at a budget, and the rest say truncated.
TEST(Inventory, ValueBytesAreBoundedPerFile) {
    TiffBuilder builder;
    builder.ifd();
    for (std::uint16_t tag = 1; tag <= 2000; ++tag) builder.raw(tag, tifftest::kLong, 1u << 28, 8);
    Bytes file = builder.trailer(Bytes(64 * 1024, 7)).build();
    TempFile tiff(file);
    auto run = runTool({"list", "--json-lines", tiff.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    json entries = json::parse(run.out).at("ifds").at(0).at("entries");
    ASSERT_EQ(entries.size(), 2000u);
    EXPECT_GT(entries.front().at("values").size(), 1000u);
    EXPECT_EQ(entries.back().at("values"), json::array());
    EXPECT_EQ(entries.back().at("truncated"), true);
}

// A builder's IFDs are chained; these sub-IFDs must not be: the link of
// IFD `index` is set to 0, and the value field of entry `entry` of IFD
// `from` to the offset of IFD `to`.
struct SubIfdFile {
    TiffBuilder builder;
    Bytes bytes;
    explicit SubIfdFile(TiffBuilder b) : builder(std::move(b)), bytes(builder.build()) {}
    void put32(std::uint32_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    SubIfdFile& point(std::size_t from, std::size_t entry, std::size_t to) {
        put32(builder.entryOffset(from, entry) + 8, builder.ifdOffset(to));
        return *this;
    }
    SubIfdFile& unlink(std::size_t index, std::size_t entries) {
        put32(builder.ifdOffset(index) + 2 + 12 * static_cast<std::uint32_t>(entries), 0);
        return *this;
    }
};

json listed(const Bytes& file, std::string* textOut = nullptr) {
    TempFile tiff(file);
    if (textOut) *textOut = runTool({"list", tiff.path()}).out;
    auto run = runTool({"list", "--json-lines", tiff.path()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return json::parse(run.out);
}

// In a sub-IFD too the count is the file's, the raw reader's.
TEST(Inventory, ASubIfdEntryHasTheFilesCount) {
    SubIfdFile exif(TiffBuilder()
                        .ifd().shortValue(tifftest::kImageWidth, 5).raw(tifftest::kExifIfd, tifftest::kLong, 1, 0)
                        .ifd().raw(36864, tifftest::kUndefined, 4, 0x32333230));
    exif.point(0, 1, 1).unlink(0, 2);
    std::string text;
    const json exifVersion = listed(exif.bytes, &text).at("ifds").at(0).at("subIfds").at(0).at("entries").at(0);
    EXPECT_EQ(exifVersion.at("type"), tifftest::kUndefined);
    EXPECT_EQ(exifVersion.at("count"), 4);
    EXPECT_EQ(exifVersion.at("libraryCount"), 0);
    EXPECT_NE(text.find("36864  ExifVersion  UNDEFINED      4          0232\n"), std::string::npos) << text;
}

TEST(Inventory, SubIfdsUnderTheirParent) {
    // IFD 1 -> EXIF -> Interoperability, and GPS; none of them in the chain.
    SubIfdFile file(TiffBuilder()
                        .ifd().shortValue(tifftest::kImageWidth, 5).raw(tifftest::kExifIfd, tifftest::kLong, 1, 0).raw(kGpsIfd, kIfd, 1, 0)
                        .ifd().shortValue(33434, 7).raw(kInteroperabilityIfd, tifftest::kLong, 1, 0)
                        .ifd().ascii(1, "R98")
                        .ifd().bytes(0, {2, 2, 0, 0}).ascii(1, "N"));
    file.point(0, 1, 1).point(0, 2, 3).point(1, 1, 2).unlink(0, 3).unlink(1, 2).unlink(2, 1);
    std::string textListing;
    json listing = listed(file.bytes, &textListing);
    ASSERT_EQ(listing.at("ifds").size(), 1u);
    const json& subs = listing.at("ifds").at(0).at("subIfds");
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0].at("name"), "EXIF");
    EXPECT_EQ(subs[0].at("tag"), tifftest::kExifIfd);
    EXPECT_EQ(subs[0].at("offset"), file.builder.ifdOffset(1));
    EXPECT_EQ(subs[0].at("entryCount"), 2);
    // The library's text, through a header record naming the sub-IFD.
    EXPECT_EQ(subs[0].at("entries").at(0).at("text"), json::array({"7"}));
    EXPECT_EQ(subs[0].at("entries").at(0).at("values"), json::array({7}));
    EXPECT_EQ(subs[0].at("subIfds").at(0).at("name"), "Interoperability");
    EXPECT_EQ(subs[0].at("subIfds").at(0).at("entries").at(0).at("values"), json::array({"R98"}));
    EXPECT_EQ(subs[1].at("name"), "GPS");
    EXPECT_EQ(subs[1].at("entries").at(0).at("values"), json::parse("[2, 2, 0, 0]"));
    // Each tag named by the IFD it is in: tag 1 differs in the two.
    EXPECT_EQ(subs[0].at("entries").at(0).at("name"), "ExposureTime");
    EXPECT_EQ(subs[0].at("subIfds").at(0).at("entries").at(0).at("name"), "InteroperabilityIndex");
    EXPECT_EQ(subs[1].at("entries").at(0).at("name"), "GPSVersionID");
    EXPECT_EQ(subs[1].at("entries").at(1).at("name"), "GPSLatitudeRef");
    EXPECT_NE(textListing.find(" 1  InteroperabilityIndex  ASCII "), std::string::npos) << textListing;
    EXPECT_NE(textListing.find(" 1  GPSLatitudeRef  ASCII "), std::string::npos) << textListing;

    EXPECT_NE(textListing.find("  IFD 1 / EXIF  offset " + std::to_string(file.builder.ifdOffset(1)) + ", 2 entries\n"),
              std::string::npos) << textListing;
    EXPECT_NE(textListing.find("  IFD 1 / EXIF / Interoperability  offset " + std::to_string(file.builder.ifdOffset(2)) +
                               ", 1 entry\n"),
              std::string::npos) << textListing;
    EXPECT_NE(textListing.find("  IFD 1 / GPS  offset "), std::string::npos) << textListing;
}

// Sub-IFDs of later IFDs, one of them past the first 1,024 (the first
// turn of a listing with values), stay with their own IFD in text and in
// JSON alike.
TEST(Inventory, SubIfdsOfLaterIfdsStayWithTheirOwn) {
    TiffBuilder builder;
    for (int i = 0; i < 1500; ++i) {
        builder.ifd().shortValue(tifftest::kImageWidth, static_cast<std::uint16_t>(i + 1));
        if (i == 1) builder.raw(tifftest::kExifIfd, tifftest::kLong, 1, 0);
        if (i == 1299) builder.raw(kGpsIfd, kIfd, 1, 0);
    }
    builder.ifd().shortValue(33434, 7).ifd().bytes(0, {2, 2, 0, 0});  // the EXIF and GPS IFDs
    SubIfdFile file(builder);
    file.unlink(1499, 1).unlink(1500, 1).point(1, 1, 1500).point(1299, 1, 1501);
    std::string textListing;
    json listing = listed(file.bytes, &textListing);
    const json& ifds = listing.at("ifds");
    ASSERT_EQ(ifds.size(), 1500u);
    std::vector<std::size_t> withSubIfds;
    for (std::size_t i = 0; i < ifds.size(); ++i)
        if (!ifds[i].at("subIfds").empty()) withSubIfds.push_back(i);
    EXPECT_EQ(withSubIfds, (std::vector<std::size_t>{1, 1299}));
    EXPECT_EQ(ifds[1].at("subIfds").at(0).at("name"), "EXIF");
    EXPECT_EQ(ifds[1].at("subIfds").at(0).at("entries").at(0).at("text"), json::array({"7"}));
    EXPECT_EQ(ifds[1299].at("subIfds").at(0).at("name"), "GPS");
    EXPECT_EQ(ifds[1299].at("subIfds").at(0).at("entries").at(0).at("values"), json::parse("[2, 2, 0, 0]"));

    const std::string exif = "  IFD 2 / EXIF  offset " + std::to_string(file.builder.ifdOffset(1500)) + ", 1 entry\n";
    const std::string gps = "  IFD 1300 / GPS  offset " + std::to_string(file.builder.ifdOffset(1501)) + ", 1 entry\n";
    EXPECT_NE(textListing.find(exif), std::string::npos);
    EXPECT_NE(textListing.find(gps), std::string::npos);
    EXPECT_EQ(textListing.find(" / EXIF"), textListing.find(exif) + 7);  // the only one
    EXPECT_EQ(textListing.find(" / GPS"), textListing.find(gps) + 10);
}

// One budget for the file: the entry bound counts the sub-IFDs' entries
// with the chain's, in the order the listing gives them (IFD 1, its EXIF,
// the EXIF's Interoperability, IFD 2, IFD 3, its GPS: 11 entries), and
// cuts at exactly N wherever N falls, in JSON as in CSV (whose error row
// follows the rows of a cut file).
TEST(Inventory, TheEntryBoundCountsSubIfdEntriesInListingOrder) {
    using tifftest::kImageWidth;
    SubIfdFile file(TiffBuilder()
                        .ifd().shortValue(kImageWidth, 1).raw(tifftest::kExifIfd, tifftest::kLong, 1, 0)
                        .ifd().shortValue(kImageWidth, 2)
                        .ifd().shortValue(kImageWidth, 3).raw(kGpsIfd, kIfd, 1, 0)
                        .ifd().shortValue(33434, 4).shortValue(33437, 5).raw(kInteroperabilityIfd, tifftest::kLong, 1, 0)
                        .ifd().ascii(1, "R98")
                        .ifd().shortValue(1, 6).shortValue(2, 7));
    file.point(0, 1, 3).point(2, 1, 5).point(3, 2, 4).unlink(2, 2).unlink(3, 3).unlink(4, 1).unlink(5, 2);
    TempFile tiff(file.bytes);
    constexpr std::size_t kEntries = 11;
    std::function<std::size_t(const json&)> entriesIn = [&](const json& ifds) {
        std::size_t count = 0;
        for (const json& ifd : ifds) count += ifd.at("entries").size() + entriesIn(ifd.at("subIfds"));
        return count;
    };
    for (std::size_t bound = 1; bound <= kEntries + 1; ++bound) {
        SCOPED_TRACE(bound);
        const bool cut = bound < kEntries;
        auto run = runTool({"list", "--json-lines", "--max-entries", std::to_string(bound), tiff.path()});
        EXPECT_EQ(run.exitStatus, cut ? 1 : 0) << run.err;
        json listing = json::parse(run.out);
        EXPECT_EQ(entriesIn(listing.at("ifds")), std::min(bound, kEntries));
        EXPECT_EQ(listing.value("truncated", false), cut);
        if (cut) {
            EXPECT_EQ(listing.at("listedEntries"), bound);
        }

        auto csv = runTool({"list", "--csv", "--max-entries", std::to_string(bound), tiff.path()});
        EXPECT_EQ(csv.exitStatus, cut ? 1 : 0) << csv.err;
        EXPECT_EQ(static_cast<std::size_t>(std::count(csv.out.begin(), csv.out.end(), '\n')),
                  1 + std::min(bound, kEntries) + (cut ? 1 : 0));  // the header, a row each, the error row
    }
    // Whole, each entry where it belongs.
    json listing = listed(file.bytes);
    const json& ifds = listing.at("ifds");
    ASSERT_EQ(ifds.size(), 3u);
    EXPECT_EQ(ifds[0].at("subIfds").at(0).at("subIfds").at(0).at("entries").at(0).at("values"), json::array({"R98"}));
    EXPECT_EQ(ifds[2].at("subIfds").at(0).at("entries").size(), 2u);
}

// Pointers that loop, lead back into the chain, are 0, or hold several
// offsets: each IFD listed once, never followed twice.
TEST(Inventory, SubIfdPointersThatLoopAreListedOnce) {
    struct Case {
        const char* label;
        SubIfdFile file;
        json subIfds;  // name, listedAs and entryCount of each, nested
    };
    auto shape = [](const json& subs) {
        std::function<json(const json&)> of = [&](const json& list) {
            json out = json::array();
            for (const json& s : list)
                out.push_back({{"name", s.at("name")}, {"listedAs", s.value("listedAs", "")},
                               {"entryCount", s.at("entryCount")}, {"subIfds", of(s.at("subIfds"))}});
            return out;
        };
        return of(subs);
    };
    // EXIF whose Interoperability pointer leads back to EXIF itself.
    SubIfdFile loop(TiffBuilder()
                        .ifd().raw(tifftest::kExifIfd, tifftest::kLong, 1, 0)
                        .ifd().raw(kInteroperabilityIfd, tifftest::kLong, 1, 0));
    loop.point(0, 0, 1).point(1, 0, 1).unlink(0, 1).unlink(1, 1);
    // EXIF pointing at IFD 1, the chain's own.
    SubIfdFile intoChain(TiffBuilder().ifd().raw(tifftest::kExifIfd, tifftest::kLong, 1, 0));
    intoChain.point(0, 0, 0);
    // SubIFDs holding two offsets, and an EXIF pointer of 0.
    TiffBuilder twoChildren = TiffBuilder()
                                  .ifd().longs(kSubIfds, {0, 0}).raw(tifftest::kExifIfd, tifftest::kLong, 1, 0)
                                  .ifd().shortValue(tifftest::kImageWidth, 2)
                                  .ifd().shortValue(tifftest::kImageWidth, 3);
    SubIfdFile children(twoChildren);
    std::uint32_t array = children.builder.ifdOffset(0) + 2 + 12 * 2 + 4;  // the first value after the IFD
    children.put32(array, children.builder.ifdOffset(1));
    children.put32(array + 4, children.builder.ifdOffset(2));
    children.unlink(0, 2).unlink(1, 1).unlink(2, 1);

    Case cases[] = {
        {"a pointer back to itself", loop,
         json::parse(R"([{"name": "EXIF", "listedAs": "", "entryCount": 1, "subIfds": [
             {"name": "Interoperability", "listedAs": "IFD 1 / EXIF", "entryCount": null, "subIfds": []}]}])")},
        {"a pointer into the chain", intoChain,
         json::parse(R"([{"name": "EXIF", "listedAs": "IFD 1", "entryCount": null, "subIfds": []}])")},
        {"SubIFDs of two, EXIF 0", children,
         json::parse(R"([{"name": "SubIFD 1", "listedAs": "", "entryCount": 1, "subIfds": []},
                         {"name": "SubIFD 2", "listedAs": "", "entryCount": 1, "subIfds": []}])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        json listing = listed(c.file.bytes);
        EXPECT_EQ(listing.at("ifds").size(), 1u);
        EXPECT_EQ(shape(listing.at("ifds").at(0).at("subIfds")), c.subIfds);
    }
}

}  // namespace
