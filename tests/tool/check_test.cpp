// `taglens check` as a user runs it: verdicts, findings and exit statuses,
// text and JSON, --strict; `fixable` against `fix --dry-run` over every
// file of the test data; and the warnings of `list` and `size` for an IFD
// past or cut by the end of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "file_contents.h"
#include "golden.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

using nlohmann::json;
using tifftest::Bytes;
using tifftest::TempFile;
using tooltest::runTool;

// A one-strip image of 8 bytes whose StripByteCounts says `byteCount`
// (900: past the end, what `fix` repairs); with `software`, a Software
// text without its NUL (a warning).
Bytes image(std::uint32_t byteCount, const std::string& software = "") {
    auto build = [&](std::uint32_t offset) {
        tifftest::TiffBuilder tiff;
        tiff.ifd()
            .shortValue(tifftest::kImageWidth, 4)
            .shortValue(tifftest::kImageLength, 2)
            .shortValue(tifftest::kBitsPerSample, 8)
            .shortValue(tifftest::kPhotometric, 1)
            .longValue(tifftest::kStripOffsets, offset)
            .longValue(tifftest::kStripByteCounts, byteCount)
            .rational(tifftest::kXResolution, 300, 1)
            .rational(tifftest::kYResolution, 300, 1);
        if (!software.empty())
            tiff.outOfLine(tifftest::kSoftware, tifftest::kAscii, static_cast<std::uint32_t>(software.size()),
                           Bytes(software.begin(), software.end()));
        return tiff;
    };
    auto offset = static_cast<std::uint32_t>(build(0).build().size());
    return build(offset).trailer(Bytes(8, 0)).build();
}
Bytes stripPastTheEnd() { return image(900); }
// The image with IFD 1's link (after its 8 entries, at 8 + 2 + 96) set.
Bytes withLink(Bytes file, std::uint32_t link) {
    Bytes field = tifftest::le32(link);
    std::copy(field.begin(), field.end(), file.begin() + 106);
    return file;
}
// 25 one-row strips of 4 bytes, each past the end of the file at its own offset.
Bytes stripsPastTheEnd() {
    std::vector<std::uint32_t> offsets, counts;
    for (std::uint32_t i = 0; i < 25; ++i) {
        offsets.push_back(100000 + 16 * i);
        counts.push_back(4);
    }
    tifftest::TiffBuilder tiff;
    tiff.ifd()
        .shortValue(tifftest::kImageWidth, 4)
        .shortValue(tifftest::kImageLength, 25)
        .shortValue(tifftest::kBitsPerSample, 8)
        .shortValue(tifftest::kPhotometric, 1)
        .longs(tifftest::kStripOffsets, offsets)
        .shortValue(tifftest::kRowsPerStrip, 1)
        .longs(tifftest::kStripByteCounts, counts)
        .rational(tifftest::kXResolution, 300, 1)
        .rational(tifftest::kYResolution, 300, 1);
    return tiff.build();
}
std::vector<std::string> plus(std::vector<std::string> args, const std::string& last) {
    args.push_back(last);
    return args;
}

// One run of check: `extra` goes between --json and the path, `verdict` is the JSON member of that
// name.
struct VerdictCase {
    const char* label;
    Bytes file;
    std::vector<std::string> extra;  // options
    std::string verdict;
    int exitStatus;
};

TEST(Check, VerdictsAndExitStatuses) {
    // An IFD of no entries cut before its link: checked as any file is.
    Bytes bigEndian = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
    Bytes badBigTiff = {'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    const VerdictCase cases[] = {
        {"well-formed", image(8), {}, "well-formed", 0},
        {"an error", image(900), {}, "errors", 1},
        {"a warning", image(8, "abcdef"), {}, "warnings", 0},
        {"a warning, strict", image(8, "abcdef"), {"--strict"}, "warnings", 1},
        // 7 entries against a bound of 3: a check-limit warning, and the
        // fields past the bound are not seen (required-missing).
        {"the entry bound", image(8), {"--max-entries", "3"}, "errors", 1},
        {"big-endian", bigEndian, {}, "errors", 1},
        {"not a TIFF", Bytes{'h', 'i'}, {}, "not a TIFF", 1},
        // A form of BigTIFF the tool does not read: unsupported, exit 1 without --strict.
        {"a BigTIFF header with offset size 4", badBigTiff, {}, "unsupported", 1},
        // A header the file ends inside: header-cut, in either byte order and width.
        {"a big-endian header cut short", Bytes{'M', 'M', 0, 42, 0, 0}, {}, "errors", 1},
        {"a BigTIFF header cut short", Bytes{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0}, {}, "errors", 1},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.file);
        std::vector<std::string> args = {"check", "--json"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(file.path());
        auto run = runTool(args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        json out = json::parse(run.out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]["verdict"], c.verdict);
    }
    auto missing = runTool({"check", "no-such-file.tif"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "taglens: no-such-file.tif: cannot open: No such file or directory\n");
    EXPECT_EQ(runTool({"check", "--no-such-option", "x.tif"}).exitStatus, 2);
}

TEST(Check, TextNamesEachFindingWithWhereItLies) {
    TempFile file(stripPastTheEnd());
    auto run = runTool({"check", file.path()});
    EXPECT_EQ(run.exitStatus, 1);
    std::string path = file.path();
    EXPECT_EQ(run.out, path +
                           ": 1 error, 0 warnings\n"
                           "  error    data-runs-past-end  IFD 1, StripOffsets, offset 126, 900 bytes: strip 1 of 1 "
                           "runs past the end of the file: offset 126 + 900 bytes = 1,026, file 134 bytes (fixable: "
                           "taglens fix repairs it)\n");
    // Where a finding lies is in plain digits, as scripts read it; the
    // message groups them for people.
    TempFile far(image(90000));
    const std::string where = "  error    data-runs-past-end  IFD 1, StripOffsets, offset 126, 90000 bytes: strip 1 of 1 "
                              "runs past the end of the file: offset 126 + 90,000 bytes = 90,126, file 134 bytes";
    EXPECT_NE(runTool({"check", far.path()}).out.find(where), std::string::npos);
}

TEST(Check, TheSummaryCountsEachVerdict) {
    TempFile repaired(stripPastTheEnd());
    TempFile notTiff(Bytes{'h', 'e', 'l', 'l', 'o'});
    // A form of BigTIFF the tool does not read.
    TempFile unsupported(Bytes{'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0});
    auto run = runTool(
        {"check", "samples/scan.tif", repaired.path(), notTiff.path(), unsupported.path(), "no-such-file.tif"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(
        run.err.find("taglens: 5 files: 1 well-formed, 0 with warnings, 1 with errors, 1 not a TIFF, 1 unsupported, 1 failed\n"),
        std::string::npos)
        << run.err;
}

// Every file of the test data and the fixtures in one folder, and each
// file's `fixable` from check against what fix --dry-run does.
TEST(Check, FixableExactlyWhereTheDryRunRepairs) {
    tooltest::ScratchDir dir;
    std::vector<std::string> names;
    auto add = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(dir.path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        names.push_back(dir.path() + "/" + name);
    };
    for (const std::string folder : {"samples", "tests/data/tiff-samples", "fuzz/corpus"}) {
        std::string path = tooltest::sourceDir() + "/" + folder;
        ASSERT_TRUE(std::filesystem::is_directory(path)) << "missing test data: " << path;
        for (const auto& item : std::filesystem::directory_iterator(path)) {
            if (!item.is_regular_file() || item.path().extension() == ".md") continue;
            add(folder.substr(folder.rfind('/') + 1) + "-" + item.path().filename().string(),
                tifftest::fileBytes(item.path()));
        }
    }
    add("fixture-strip-past-the-end.tif", stripPastTheEnd());
    add("fixture-ifd-2-past-the-end.tif", withLink(stripPastTheEnd(), 100000));
    std::string list;
    for (const std::string& name : names) list += name + "\n";
    auto check = tooltest::runToolWithInput({"check", "--json-lines", "--files-from", "-"}, list);
    auto fix = tooltest::runToolWithInput({"fix", "--dry-run", "--min-age", "0", "--json-lines", "--files-from", "-"}, list);
    std::map<std::string, bool> fixable, repaired;
    std::istringstream checkLines(check.out), fixLines(fix.out);
    for (std::string line; std::getline(checkLines, line);) {
        json object = json::parse(line);
        fixable[object["file"]] = object["fixable"];
    }
    for (std::string line; std::getline(fixLines, line);) {
        json object = json::parse(line);
        repaired[object["file"]] = object["outcome"] == "repaired";
    }
    ASSERT_EQ(fixable.size(), names.size());
    std::size_t repairs = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fixable[name], repaired[name]);
        repairs += repaired[name];
    }
    EXPECT_GT(repairs, 1u);
}

struct WarningCase {
    const char* label;
    Bytes file;
    std::string warning;  // after "taglens: FILE: warning: "
};

TEST(ListAndSize, WarnWhenAnIfdLiesPastOrIsCutByTheEnd) {
    Bytes whole = stripPastTheEnd();
    const WarningCase cases[] = {
        {"IFD 2 past the end", withLink(whole, 100000),
         "IFD 2 at offset 100,000 lies past the end of the file (134 bytes)"},
        {"IFD 1 cut", Bytes(whole.begin(), whole.begin() + 60),
         "IFD 1 at offset 8 is cut by the end of the file: it needs 102 bytes, the file has 52 from there"},
        {"IFD 1 past the end (a download cut short)", tifftest::cat({tifftest::header(18440), Bytes(100, 0)}),
         "IFD 1 at offset 18,440 lies past the end of the file (108 bytes)"},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.file);
        const std::string expected = "taglens: " + std::string(file.path()) + ": warning: " + c.warning + "\n";
        for (const char* command : {"list", "size"}) {
            SCOPED_TRACE(command);
            std::vector<std::string> args = {command};
            if (std::string(command) == "size") args.insert(args.end(), {"--ifds", "10"});
            auto text = runTool(plus(args, file.path()));
            EXPECT_EQ(text.exitStatus, 0);
            EXPECT_EQ(text.err, expected);
            args.push_back("--json");
            auto out = runTool(plus(args, file.path()));
            EXPECT_EQ(json::parse(out.out)[0]["warnings"], json::array({c.warning}));
        }
    }
    // A whole file: no warning, and no "warnings" member.
    auto clean = runTool({"list", "--json", "samples/scan.tif"});
    EXPECT_EQ(clean.err, "");
    EXPECT_FALSE(json::parse(clean.out)[0].contains("warnings"));
}

}  // namespace

namespace {

// --select and --ignore choose the codes reported and counted, verdict and
// exit status included; a name that is no code is a usage error.
TEST(Check, SelectAndIgnoreChooseTheCodesReportedAndCounted) {
    TempFile both(image(900, "abcdef"));  // data-runs-past-end (error), ascii-no-nul (warning)
    struct Case {
        std::vector<std::string> options;
        std::string verdict;
        std::vector<std::string> codes;
        int exitStatus;
    } cases[] = {
        {{}, "errors", {"ascii-no-nul", "data-runs-past-end"}, 1},
        {{"--select", "ascii-no-nul"}, "warnings", {"ascii-no-nul"}, 0},
        {{"--ignore", "data-runs-past-end"}, "warnings", {"ascii-no-nul"}, 0},
        {{"--ignore", "data-runs-past-end,ascii-no-nul"}, "well-formed", {}, 0},
        {{"--select", "data-runs-past-end", "--select", "ascii-no-nul", "--ignore", "ascii-no-nul"},
         "errors",
         {"data-runs-past-end"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        for (const char* jobs : {"1", "2"}) {
            std::vector<std::string> args = {"check", "--json", "--jobs", jobs};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), {both.path(), "samples/scan.tif"});
            auto run = runTool(args);
            EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
            json out = json::parse(run.out);
            EXPECT_EQ(out[0]["verdict"], c.verdict);
            std::vector<std::string> codes;
            for (const json& finding : out[0]["findings"]) codes.push_back(finding["code"]);
            EXPECT_EQ(codes, c.codes);
            EXPECT_EQ(out[0]["errors"].get<int>() + out[0]["warnings"].get<int>(), static_cast<int>(c.codes.size()));
        }
    }
    auto unknown = runTool({"check", "--select", "no-such-code", both.path()});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.err.find("no check code is called no-such-code"), std::string::npos) << unknown.err;
}

// --summary-by-code: every finding counted under its code over the run,
// listed or not, the same with workers; a line on stderr, and with JSON
// one last object.
TEST(Check, TheSummaryCountsFindingsByCode) {
    TempFile manyPastTheEnd(stripsPastTheEnd());  // 20 listed, all 25 counted
    TempFile noNul(image(8, "abcdef"));
    TempFile notTiff(Bytes{'h', 'i'});
    const std::string expectedLine = "taglens: findings by code: 1 not-tiff, 1 ascii-no-nul, 25 data-past-end\n";
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const std::vector<std::string> files = {manyPastTheEnd.path(), noNul.path(), notTiff.path(), "samples/scan.tif"};
        std::vector<std::string> args = {"check", "--summary-by-code", "--jobs", jobs};
        args.insert(args.end(), files.begin(), files.end());
        auto text = runTool(args);
        EXPECT_EQ(text.exitStatus, 1);
        EXPECT_NE(text.err.find(expectedLine), std::string::npos) << text.err;
        EXPECT_NE(text.out.find("... and 5 more data-past-end"), std::string::npos) << text.out;

        args.push_back("--json");
        auto document = runTool(args);
        EXPECT_EQ(document.err, text.err);
        json out = json::parse(document.out);
        ASSERT_EQ(out.size(), files.size() + 1);
        EXPECT_EQ(out.back(), json::parse(R"({"summary": {"files": 4,
            "outcomes": {"well-formed": 1, "warnings": 1, "errors": 1, "not a TIFF": 1, "unsupported": 0, "failed": 0},
            "findingsByCode": {"not-tiff": 1, "ascii-no-nul": 1, "data-past-end": 25}}})"));
    }
    // Without the option: no such line, no such object.
    auto plain = runTool({"check", "--json", noNul.path(), "samples/scan.tif"});
    EXPECT_EQ(json::parse(plain.out).size(), 2u);
    EXPECT_EQ(plain.err.find("findings by code"), std::string::npos);
}

}  // namespace

namespace {

// One golden `check --json` of a file with more findings of one code than
// a report lists: 25 strips past the end, each at its own offset with its
// own length, 20 of them listed with "notListed" counting the other 5,
// and the text's "... and 5 more".
TEST(Check, GoldenJsonOfMoreFindingsThanAreListed) {
    tooltest::ScratchDir dir;
    const std::string name = "strips-past-the-end.tif";
    const Bytes bytes = stripsPastTheEnd();
    std::ofstream(dir.path() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto run = runTool({"check", "--json", name}, dir.path());
    EXPECT_EQ(run.exitStatus, 1);
    tooltest::expectGoldenJson(run.out, "check_strips_past_the_end.json");
    auto text = runTool({"check", name}, dir.path());
    EXPECT_EQ(text.out.substr(text.out.rfind("  ...")), "  ... and 5 more data-past-end\n");
}

}  // namespace
