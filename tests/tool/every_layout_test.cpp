// `list`, `size`, `check` and `map` on every TIFF: the same files built
// little-endian classic, big-endian, BigTIFF and big-endian BigTIFF (the
// test builder's forms) read the same. Each case is built in every form
// and compared with its little-endian classic twin, which the library's
// exports read: every entry's tag, type, count, values and text, the size
// line, the check's findings by code, the map's exit status. Then what
// only the other forms show: the header's byte order and bigTiff, and
// 64-bit offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "run_tool.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using nlohmann::json;
using tifftest::Bytes;
using tifftest::Form;
using tifftest::TempFile;
using tifftest::TiffBuilder;
using tooltest::runTool;

const struct {
    const char* label;
    Form form;
} kOtherForms[] = {
    {"MM classic", {true, false}},
    {"II BigTIFF", {false, true}},
    {"MM BigTIFF", {true, true}},
};

std::size_t countSize(const Form& form) { return form.bigTiff ? 8 : 2; }
std::size_t entrySize(const Form& form) { return form.bigTiff ? 20 : 12; }

// Two pages, the first with an EXIF IFD; its one strip of 64 bytes lies after the IFDs.
TiffBuilder twoPages(const Form& form, std::uint32_t stripOffset, std::uint32_t exifOffset, std::uint32_t stripBytes) {
    TiffBuilder tiff(form);
    tiff.ifd()
        .shortValue(tifftest::kImageWidth, 8)
        .shortValue(tifftest::kImageLength, 8)
        .shorts(tifftest::kBitsPerSample, {8, 8, 8})
        .shortValue(tifftest::kCompression, 1)
        .shortValue(tifftest::kPhotometric, 2)
        .ascii(tifftest::kImageDescription, "a page, then its thumbnail")
        .raw(tifftest::kStripOffsets, tifftest::kLong, 1, stripOffset)
        .shortValue(tifftest::kRowsPerStrip, 8)
        .raw(tifftest::kStripByteCounts, tifftest::kLong, 1, stripBytes)
        .rational(tifftest::kXResolution, 300, 1)
        .rational(tifftest::kYResolution, 300, 1)
        .raw(tifftest::kExifIfd, tifftest::kLong, 1, exifOffset)
        .ifd()
        .ascii(tifftest::kDateTimeOriginal, "2026:01:02 03:04:05")
        .ifd()
        .shortValue(tifftest::kNewSubfileType, 1)
        .longValue(tifftest::kImageWidth, 4)
        .longs(tifftest::kImageLength, {4})
        .shorts(tifftest::kPageNumber, {1, 2, 3});
    return tiff;
}

// The file whole, its strip past the end, cut inside the third IFD, or
// with the last link leading back to the first IFD.
enum class Variant { kClean, kStripPastEnd, kCut, kLoop };

Bytes build(const Form& form, Variant variant) {
    const TiffBuilder layout = twoPages(form, 0, 0, 0);
    const auto end = static_cast<std::uint32_t>(layout.build().size());
    const std::uint32_t stripBytes = variant == Variant::kStripPastEnd ? 640 : 64;
    // The EXIF IFD is the builder's second; the chain then is IFD 1 and the third.
    TiffBuilder tiff = twoPages(form, end, layout.ifdOffset(1), stripBytes);
    Bytes bytes = tiff.trailer(Bytes(64, 0x80)).build();
    // Unlink the EXIF IFD from the chain: IFD 1 links to the third.
    const std::size_t link1 = tiff.ifdOffset(0) + countSize(form) + entrySize(form) * 12;
    Bytes third = tifftest::number(form, tiff.ifdOffset(2), form.bigTiff ? 8 : 4);
    std::copy(third.begin(), third.end(), bytes.begin() + static_cast<std::ptrdiff_t>(link1));
    if (variant == Variant::kCut) bytes.resize(tiff.entryOffset(2, 2) + 5);
    if (variant == Variant::kLoop) {
        const std::size_t link3 = tiff.ifdOffset(2) + countSize(form) + entrySize(form) * 4;
        Bytes first = tifftest::number(form, tiff.ifdOffset(0), form.bigTiff ? 8 : 4);
        std::copy(first.begin(), first.end(), bytes.begin() + static_cast<std::ptrdiff_t>(link3));
    }
    return bytes;
}

// What must read the same in every form: per IFD and sub-IFD, each entry's
// tag, type, count, values and text; but for the offsets, which differ.
json entriesOf(const json& listing) {
    json out = json::array();
    std::function<void(const json&, const std::string&)> add = [&](const json& ifd, const std::string& path) {
        for (const json& entry : ifd["entries"]) {
            const bool offset = entry["tag"] == tifftest::kStripOffsets || entry["tag"] == tifftest::kExifIfd;
            out.push_back({path, entry["tag"], entry["type"], entry["count"], offset ? json() : entry["values"],
                           offset ? json() : entry["text"]});
        }
        for (const json& sub : ifd["subIfds"]) add(sub, path + "/" + sub["name"].get<std::string>());
    };
    for (const json& ifd : listing["ifds"]) add(ifd, std::to_string(ifd["number"].get<int>()));
    return out;
}

std::vector<std::string> codesOf(const json& check) {
    std::vector<std::string> codes;
    for (const json& finding : check["findings"]) codes.push_back(finding["code"]);
    return codes;
}

// A command's output without the file's name, which differs by form.
std::string withoutName(std::string out, const std::string& path) {
    for (std::size_t at; (at = out.find(path)) != std::string::npos;) out.erase(at, path.size());
    return out;
}

TEST(EveryLayout, ReadsAsItsLittleEndianClassicTwin) {
    const struct {
        const char* label;
        Variant variant;
        const char* finding;  // what check finds in every form
    } cases[] = {
        {"clean", Variant::kClean, "field-type-unusual"},  // ImageLength as one LONG out of the field
        {"a strip past the end", Variant::kStripPastEnd, "data-runs-past-end"},
        {"cut in the third IFD", Variant::kCut, "ifd-cut"},
        {"a loop", Variant::kLoop, "ifd-loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile twin(build({}, c.variant));
        json twinListing = json::parse(runTool({"list", "--json", twin.path()}).out)[0];
        json twinCheck = json::parse(runTool({"check", "--json", twin.path()}).out)[0];
        const auto twinSize = runTool({"size", twin.path()});
        const auto twinMap = runTool({"map", twin.path()});
        ASSERT_EQ(twinListing["ifds"].size(), 2u);
        const std::vector<std::string> codes = codesOf(twinCheck);
        EXPECT_NE(std::find(codes.begin(), codes.end(), c.finding), codes.end());
        for (const auto& other : kOtherForms) {
            SCOPED_TRACE(other.label);
            TempFile file(build(other.form, c.variant));
            auto list = runTool({"list", "--json", file.path()});
            EXPECT_EQ(list.exitStatus, 0) << list.err;
            // The warning of an IFD the end of the file cuts, in every form.
            EXPECT_EQ(list.err.find("is cut by the end of the file") != std::string::npos,
                      c.variant == Variant::kCut)
                << list.err;
            json listing = json::parse(list.out)[0];
            EXPECT_EQ(listing["header"]["byteOrder"], other.form.bigEndian ? "MM" : "II");
            EXPECT_EQ(listing["header"]["version"], other.form.bigTiff ? 43 : 42);
            EXPECT_EQ(listing["header"]["bigTiff"], other.form.bigTiff);
            json entries = entriesOf(listing), twinEntries = entriesOf(twinListing);
            if (c.variant == Variant::kCut) {
                // The entries the cut leaves whole: the one it cuts lies
                // elsewhere in each form, and the library lists the missing
                // ones as zeros.
                entries.erase(entries.begin() + 15, entries.end());
                twinEntries.erase(twinEntries.begin() + 15, twinEntries.end());
            }
            EXPECT_EQ(entries, twinEntries);

            auto size = runTool({"size", file.path()});
            EXPECT_EQ(size.exitStatus, twinSize.exitStatus);
            EXPECT_EQ(withoutName(size.out, file.path()), withoutName(twinSize.out, twin.path()));
            EXPECT_EQ(size.err.empty(), twinSize.err.empty()) << size.err;

            auto check = runTool({"check", "--json", file.path()});
            EXPECT_EQ(check.exitStatus, runTool({"check", twin.path()}).exitStatus);
            json checked = json::parse(check.out)[0];
            EXPECT_EQ(codesOf(checked), codes);
            EXPECT_EQ(checked["verdict"], twinCheck["verdict"]);

            auto map = runTool({"map", file.path()});
            EXPECT_EQ(map.exitStatus, twinMap.exitStatus) << map.err;
            EXPECT_NE(map.out.find("<html"), std::string::npos);
        }
    }
}

TEST(EveryLayout, ShowsTheHeaderAndOffsetsOfEachForm) {
    TempFile bigTiff(build({true, true}, Variant::kClean));
    auto list = runTool({"list", bigTiff.path()});
    EXPECT_EQ(list.exitStatus, 0);
    EXPECT_NE(list.out.find("  header  MM, BigTIFF, version 43, first IFD at offset 16, 12 entries\n"),
              std::string::npos)
        << list.out;
    TempFile classic(build({true, false}, Variant::kClean));
    EXPECT_NE(runTool({"list", classic.path()}).out.find("  header  MM, version 42, first IFD at offset 8, 12 entries\n"),
              std::string::npos);

    // BigTIFF's LONG8 past 2^63 and SLONG8, in the JSON values and the text, in full.
    const Form wide{true, true};
    const Bytes eightByteValues =
        tifftest::cat({tifftest::header(wide, 16), tifftest::number(wide, 2, 8),
                       tifftest::entryBytes(wide, 65000, 16, 1, tifftest::number(wide, 0x8000000000000005u, 8)),
                       tifftest::entryBytes(wide, 65001, 17, 1, tifftest::number(wide, 0xFFFFFFFFFFFFFFFEu, 8)),
                       tifftest::number(wide, 0, 8)});
    TempFile eight(eightByteValues);
    json entries = json::parse(runTool({"list", "--json", eight.path()}).out)[0]["ifds"][0]["entries"];
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["typeName"], "LONG8");
    EXPECT_EQ(entries[0]["values"].dump(), "[9223372036854775813]");
    EXPECT_EQ(entries[0]["text"], json::array({"9223372036854775813"}));
    EXPECT_EQ(entries[1]["typeName"], "SLONG8");
    EXPECT_EQ(entries[1]["values"].dump(), "[-2]");
    EXPECT_EQ(entries[1]["text"], json::array({"-2"}));

    // A BigTIFF file whose first IFD lies past 4 GiB: the offset in full, and a check that says so.
    const Form big{false, true};
    const Bytes far = tifftest::header(big, 0x123456789A);
    TempFile farFile(far);
    json listing = json::parse(runTool({"list", "--json", farFile.path()}).out)[0];
    EXPECT_EQ(listing["header"]["firstIfdOffset"], 0x123456789Au);
    auto check = runTool({"check", "--json", farFile.path()});
    EXPECT_EQ(codesOf(json::parse(check.out)[0]), std::vector<std::string>{"ifd-past-end"});
    auto size = runTool({"size", farFile.path()});
    EXPECT_EQ(size.exitStatus, 0);
    EXPECT_NE(size.err.find("IFD 1 at offset 78,187,493,530 lies past the end of the file (16 bytes)"),
              std::string::npos)
        << size.err;
}

}  // namespace
