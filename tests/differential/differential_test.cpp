// The library against libtiff, over TIFF files made by real producers
// (make_corpus.sh) and the real-world samples. From tiffdump's output: the
// number of IFDs in the main chain, each IFD's offset, and every entry's
// tag, type and count. From libtiff's API: the value of every entry that
// holds one SHORT or LONG, and width, height and both resolutions against
// the size query.
//
// Where the two disagree by design, the comparison names the rule (the
// table below) and checks the library's side of it exactly; every file is
// compared, and each rule that applied is printed with the file. Any other
// difference fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "caller_text.h"
#include "libtiff_view.h"
#include "taglens.h"
#include "tiffdump_output.h"

using namespace differential;

namespace {

// The differences by design.
const char* const kBigEndianRefused = "big-endian files are refused: MM reads as version 0, result 200";
const char* const kBigTiffRefused = "BigTIFF is refused: version 43 is not 42, result 200";
const char* const kOtherTypesCountZero = "entries of types outside 1-5 report count 0";
const char* const kSignedRendering = "values render as signed 32-bit decimals";
const char* const kWholeField = "an in-field value renders the whole 4-byte field";
const char* const kNumeratorOnly = "a resolution is its numerator only";
const char* const kLaterIfdsOverwrite = "the size query takes each value from the last IFD read that has it";
const char* const kLibtiffRefuses = "libtiff refuses the directory; the library reads it as it stands";
const char* const kLibtiffEstimates =
    "libtiff replaces a StripByteCounts it judges bogus with its own estimate; the library reports the file's";
const char* const kPastTheEnd = "bytes past the end of the file read as 0: tiffdump stops, the library goes on";

constexpr std::uint32_t kTypeShort = 3, kTypeLong = 4, kTypeRational = 5;
constexpr std::uint32_t kImageWidth = 256, kImageLength = 257, kStripByteCounts = 279, kXResolution = 282,
                        kYResolution = 283;

// One answer of GetTag. The tag and type are cast to unsigned so they compare directly with
// tiffdump's numbers; the count stays signed, as the library returns it.
struct OurEntry {
    std::uint32_t tag, type;
    std::int32_t count;
    std::string text;
};
// The offset comes from GetTag's answers, so it stays 0 for an IFD of no entries, and compareChain
// compares offsets only where there are entries.
struct OurIfd {
    std::uint32_t offset = 0;
    std::vector<OurEntry> entries;
    // The text of the last entry with `tag`, or nullptr.
    const OurEntry* last(std::uint32_t tag) const {
        // Searching from the back makes a repeated tag yield its later entry, the one whose value
        // the size query reports.
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (e->tag == tag) return &*e;
        return nullptr;
    }
};
struct OurFile {
    std::int32_t headerResult = 0;
    std::vector<OurIfd> ifds;
};

// Lists the whole file through the public calls. The header from GetHeader must be kept for the
// loop, because GetTag takes the first IFD's offset and entry count from it.
OurFile listWithTaglens(const std::string& path) {
    OurFile file;
    if (OpenTIFF(0, path.c_str()) != ResultOk) return file;
    TiffHeaderInfo header{};
    file.headerResult = GetHeader(0, &header);
    const std::int32_t ifds = GetIFDCount(0);
    for (std::int32_t i = 1; i <= ifds; ++i) {
        OurIfd ifd;
        tifftest::TagInfo info;
        // Both indexes start at 1. An IFD of no entries fails on the first call, so the loop body
        // never runs for it.
        for (std::int32_t e = 1; GetTag(0, i, e, &info, &header) == ResultOk; ++e) {
            ifd.offset = info.ifdOffset;
            ifd.entries.push_back({static_cast<std::uint32_t>(info.tag), static_cast<std::uint32_t>(info.type),
                                   info.count, info.text()});
            // GetTag would refuse the next index anyway; stopping at the reported count saves that
            // failing call.
            if (e == info.ifdEntryCount) break;
        }
        // Pushed even when no entry was read, so that ifds[i] is always IFD i + 1 and can be
        // paired by position with the other listings.
        file.ifds.push_back(ifd);
    }
    CloseTIFF(0);
    return file;
}

struct SizeAnswer {
    std::int32_t result = 0;
    std::int32_t values[4] = {0, 0, 0, 0};  // width, height, X and Y resolution
};

// An ifdLimit of 0xFFFFFFFF is more than any chain here holds, so it asks for all IFDs; 1 asks for
// the first alone.
SizeAnswer sizeQuery(const std::string& path, std::uint32_t ifdLimit) {
    SizeAnswer a;
    a.result = GetTIFFWidth_Height_And_Resolution(0, path.c_str(), ifdLimit, &a.values[0], &a.values[1],
                                                  &a.values[2], &a.values[3]);
    return a;
}

// The numerator and denominator of a rendered RATIONAL, "n/d".
std::pair<double, double> rationalOf(const std::string& text) {
    // "72/1" gives 72 and 1. The text must begin with a number and have one after the slash, as
    // std::stod throws otherwise.
    auto slash = text.find('/');
    return {std::stod(text.substr(0, slash)), std::stod(text.substr(slash + 1))};
}

// Compares one file: run() gathers the listings and checks them, then report() prints what was
// covered. Nearly all checks are non-fatal, so one difference does not hide the others in the same
// file.
class Comparison {
public:
    explicit Comparison(std::string path) : path_(std::move(path)) {}

    // ours_ has to be filled before the three comparisons, which all read it. The header decides
    // whether there is a chain to compare at all.
    void run(const std::string& tiffdump) {
        const Dump dump = runTiffdump(tiffdump, path_);
        ours_ = listWithTaglens(path_);
        if (!compareHeader(dump)) return;
        compareChain(dump);
        compareValues();
    }

    void report() const {
        std::cout << std::filesystem::path(path_).filename().string() << ": " << ours_.ifds.size() << " IFDs, "
                  << entriesCompared_ << " entries, " << valuesCompared_ << " values compared\n";
        for (const auto& [rule, detail] : byDesign_) std::cout << "    by design: " << rule << " (" << detail << ")\n";
    }

private:
    // The set compares the texts, not the pointers: twenty entries of type 7 leave one line in the
    // report, while types 7 and 10 leave two.
    void byDesign(const char* rule, const std::string& detail) {
        byDesign_.emplace(rule, detail);  // once per rule and detail
    }

    // Returns true only when both sides accept the header. For a file that must be refused, the
    // checks are that the library lists nothing, and false ends the comparison there.
    bool compareHeader(const Dump& dump) {
        if (dump.notTiff) {
            EXPECT_NE(ours_.headerResult, ResultOk) << "tiffdump finds no TIFF header";
            EXPECT_TRUE(ours_.ifds.empty());
            return false;
        }
        if (dump.bigEndian || dump.bigTiff) {
            byDesign(dump.bigEndian ? kBigEndianRefused : kBigTiffRefused, "no IFD listed");
            EXPECT_EQ(ours_.headerResult, ResultNotTiff);
            EXPECT_TRUE(ours_.ifds.empty());
            // The size query opens the file by its own path, apart from OpenTIFF and GetHeader, so
            // its refusal is checked separately.
            SizeAnswer all = sizeQuery(path_, 0xFFFFFFFF);
            EXPECT_EQ(all.result, ResultFailed);
            return false;
        }
        EXPECT_EQ(ours_.headerResult, ResultOk);
        // The expectation above does not stop the test, so the result is returned too; otherwise
        // an unexpected refusal would go on to report every IFD as missing.
        return ours_.headerResult == ResultOk;
    }

    void compareChain(const Dump& dump) {
        // Only IFDs that both sides list are compared entry by entry. Surplus ones on the
        // library's side are checked just below.
        const std::size_t ifds = std::min(dump.ifds.size(), ours_.ifds.size());
        if (ours_.ifds.size() > dump.ifds.size()) {
            // tiffdump stops at a link it cannot seek to; the library reads
            // an IFD of no entries there.
            EXPECT_NE(dump.messages.find("Seek error"), std::string::npos) << "more IFDs than tiffdump lists";
            for (std::size_t i = dump.ifds.size(); i < ours_.ifds.size(); ++i)
                EXPECT_TRUE(ours_.ifds[i].entries.empty()) << "IFD " << i + 1 << " past the end has entries";
            byDesign(kPastTheEnd, "a link past the end leads to an IFD of no entries");
        }
        // The library may go on further than tiffdump but may not stop earlier: there is no rule
        // by design for a shorter chain.
        EXPECT_LE(dump.ifds.size(), ours_.ifds.size()) << "fewer IFDs than tiffdump lists";
        for (std::size_t i = 0; i < ifds; ++i) {
            const DumpIfd& theirs = dump.ifds[i];
            const OurIfd& ours = ours_.ifds[i];
            SCOPED_TRACE("IFD " + std::to_string(i + 1));
            if (!ours.entries.empty()) {
                EXPECT_EQ(ours.offset, theirs.offset);
            }
            // Surplus entries are accepted only when tiffdump itself says it was cut short. The
            // entry loop then runs to the shorter list, so the surplus is noted but not compared.
            if (ours.entries.size() > theirs.entries.size()) {
                EXPECT_NE(dump.messages.find("Could only read"), std::string::npos) << "more entries than tiffdump";
                byDesign(kPastTheEnd, "entries past the end read as zeros");
            }
            EXPECT_GE(ours.entries.size(), theirs.entries.size());
            for (std::size_t e = 0; e < std::min(ours.entries.size(), theirs.entries.size()); ++e) {
                const OurEntry& o = ours.entries[e];
                const DumpEntry& t = theirs.entries[e];
                SCOPED_TRACE("entry " + std::to_string(e + 1) + ", tag " + std::to_string(t.tag));
                EXPECT_EQ(o.tag, t.tag);
                EXPECT_EQ(o.type, t.type);
                if (t.type >= 1 && t.type <= kTypeRational) {
                    // The cast undoes the signed return: a count of 4294967295 comes back as -1
                    // and turns into 4294967295 again.
                    EXPECT_EQ(static_cast<std::uint32_t>(o.count), t.count);
                } else {
                    EXPECT_EQ(o.count, 0);
                    // The library must report 0 here whatever the file holds. If tiffdump also
                    // shows 0 the two agree, and no difference is noted.
                    if (t.count != 0) byDesign(kOtherTypesCountZero, "type " + std::to_string(t.type));
                }
                ++entriesCompared_;
            }
        }
    }

    // The value of a SHORT or LONG entry with count 1 against libtiff's.
    void compareSingle(const OurEntry& entry, double theirs) {
        // Parsed in 64 bits, then wrapped to the field's 32 bits, which undoes the signed
        // rendering: "-1" becomes 4294967295.
        const std::int64_t rendered = std::stoll(entry.text);
        const std::uint32_t field = static_cast<std::uint32_t>(rendered);
        std::uint32_t value = field;
        if (rendered < 0) byDesign(kSignedRendering, "tag " + std::to_string(entry.tag) + " " + entry.text);
        // A SHORT fills the low half of a little-endian field, and the rendered number includes
        // the other two bytes. A field of 327683 is 5 * 65536 + 3, so the value to compare is 3.
        if (entry.type == kTypeShort && field > 0xFFFF) {
            byDesign(kWholeField, "SHORT tag " + std::to_string(entry.tag) + " " + entry.text);
            value = field & 0xFFFF;
        }
        // A double holds every 32-bit integer exactly, so plain equality is right here.
        EXPECT_EQ(value, theirs) << "tag " << entry.tag << " renders " << entry.text;
        ++valuesCompared_;
    }

    void compareValues() {
        // One list of tags per IFD, in chain order, because readWithLibtiff picks the list by
        // directory number. An IFD with no such entry still gets its empty list, or the later ones
        // would shift.
        std::vector<std::vector<std::uint32_t>> tags;
        for (const OurIfd& ifd : ours_.ifds) {
            tags.emplace_back();
            for (const OurEntry& e : ifd.entries)
                if ((e.type == kTypeShort || e.type == kTypeLong) && e.count == 1) tags.back().push_back(e.tag);
        }
        const LibtiffFile theirs = readWithLibtiff(path_, tags);
        if (theirs.refused) {
            // The messages hold warnings as well, so the detail starts at the first "error" and
            // ends with that line.
            std::string first = theirs.messages.substr(theirs.messages.find("error"));
            byDesign(kLibtiffRefuses, first.substr(0, first.find('\n')));
        }
        // When libtiff gave up partway, the directories it did read are still compared.
        const std::size_t ifds = std::min(theirs.directories.size(), ours_.ifds.size());
        for (std::size_t i = 0; i < ifds; ++i) {
            SCOPED_TRACE("IFD " + std::to_string(i + 1));
            // Starts empty for each IFD, since the same tag normally appears in several of them.
            std::set<std::uint32_t> seen;
            for (const OurEntry& e : ours_.ifds[i].entries) {
                if ((e.type != kTypeShort && e.type != kTypeLong) || e.count != 1) continue;
                auto value = theirs.directories[i].singleValues.find(e.tag);
                // libtiff keeps the first entry of a tag; the library lists every one.
                if (!seen.insert(e.tag).second) continue;
                EXPECT_NE(value, theirs.directories[i].singleValues.end())
                    << "libtiff has no value for tag " << e.tag << "\n" << theirs.messages;
                // The expectation above only records the failure; without this the end iterator
                // would be dereferenced below.
                if (value == theirs.directories[i].singleValues.end()) continue;
                // The warning is searched for in the messages of the whole file, not of this
                // directory. An estimated value is noted and not counted as compared.
                if (e.tag == kStripByteCounts && theirs.messages.find("Bogus \"StripByteCounts\"") != std::string::npos) {
                    byDesign(kLibtiffEstimates, "file " + e.text + ", libtiff " + std::to_string(value->second));
                    continue;
                }
                compareSingle(e, value->second);
            }
        }
        // Without a directory from libtiff there is nothing to hold the size query against.
        if (ifds == 0) return;
        compareSizeQuery(1, theirs);
        compareSizeQuery(0xFFFFFFFF, theirs);
    }

    // The size query reads `ifdLimit` IFDs; for each of its four values the
    // last of them that has the tag decides.
    void compareSizeQuery(std::uint32_t ifdLimit, const LibtiffFile& theirs) {
        // For a chain of three IFDs, a limit of 1 reads one and 0xFFFFFFFF reads three.
        const std::size_t read = std::min<std::size_t>(ifdLimit, ours_.ifds.size());
        if (read > theirs.directories.size()) return;  // libtiff refused one of them
        SCOPED_TRACE("size query, ifdLimit " + std::to_string(ifdLimit));
        SizeAnswer answer = sizeQuery(path_, ifdLimit);
        // A fatal check leaves only this function, so the caller still goes on to its next size
        // query.
        ASSERT_EQ(answer.result, ResultOk);
        const std::uint32_t tags[4] = {kImageWidth, kImageLength, kXResolution, kYResolution};
        for (int v = 0; v < 4; ++v) {
            // The value `read` stands for "not found", as it is one past the last valid index. The
            // loop does not stop at a match, so a tag in IFDs 1 and 3 leaves 2, the index of IFD
            // 3.
            std::size_t from = read;  // the last IFD with the tag
            for (std::size_t i = 0; i < read; ++i)
                if (ours_.ifds[i].last(tags[v]) != nullptr) from = i;
            if (from == read) {
                EXPECT_EQ(answer.values[v], 0) << "tag " << tags[v] << " is in no IFD read";
                continue;
            }
            if (from > 0) byDesign(kLaterIfdsOverwrite, "tag " + std::to_string(tags[v]) + " from IFD " +
                                                            std::to_string(from + 1));
            const OurEntry& entry = *ours_.ifds[from].last(tags[v]);
            const LibtiffDirectory& dir = theirs.directories[from];
            const auto ours = static_cast<std::uint32_t>(answer.values[v]);
            if (v < 2) {
                const std::optional<std::uint32_t>& size = v == 0 ? dir.width : dir.height;
                // Must be fatal, because the optional is dereferenced on the next line.
                ASSERT_TRUE(size.has_value());
                // The same rule as in compareSingle: for a SHORT only the low 16 bits are the
                // value.
                EXPECT_EQ(entry.type == kTypeShort ? ours & 0xFFFF : ours, *size);
                if (entry.type == kTypeShort && ours > 0xFFFF) byDesign(kWholeField, "SHORT size " + entry.text);
            } else if (entry.type == kTypeRational) {
                const auto [numerator, denominator] = rationalOf(entry.text);
                EXPECT_EQ(ours, numerator);
                const std::optional<float>& resolution = v == 2 ? dir.xResolution : dir.yResolution;
                // A zero denominator has no quotient to compare, and libtiff may have no value for
                // the field.
                if (denominator != 0 && resolution) {
                    // libtiff returns a float, so the quotient can match only to about seven
                    // digits; the tolerance is therefore relative. "720000/10000" must report
                    // 720000 from the library and about 72 from libtiff.
                    EXPECT_NEAR(*resolution, numerator / denominator, 1e-6 * numerator / denominator);
                    // With a denominator of 1 the numerator is the resolution itself, so there is
                    // no difference to note.
                    if (denominator != 1)
                        byDesign(kNumeratorOnly, entry.text + " reports " + std::to_string(ours) + ", libtiff " +
                                                     std::to_string(*resolution));
                }
            }
            ++valuesCompared_;
        }
    }

    std::string path_;
    OurFile ours_;
    std::set<std::pair<std::string, std::string>> byDesign_;
    int entriesCompared_ = 0;
    int valuesCompared_ = 0;
};

// A folder that cannot be opened gives an empty list instead of an exception. The order of
// directory entries is unspecified, so sorting keeps the order of the tests stable.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class Differential : public testing::TestWithParam<std::string> {};

// Runs once per file, with its path as the parameter. The report is printed after failed
// expectations too.
TEST_P(Differential, AgreesWithLibtiffOrSaysWhyNot) {
    Comparison comparison(GetParam());
    comparison.run(TAGLENS_TIFFDUMP);
    comparison.report();
}

// googletest accepts only letters, digits and underscores in these names and requires them to be
// unique. "a-1.tif" becomes "a_1_tif", so two files in one folder must not differ in punctuation
// alone.
std::string nameOf(const testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(ProducedCorpus, Differential, testing::ValuesIn(filesIn(TAGLENS_DIFFERENTIAL_CORPUS)),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(Samples, Differential, testing::ValuesIn(filesIn(TAGLENS_SAMPLES_DIR)), nameOf);
// With no file in either folder the suite has no instances, which googletest would report as a
// failure of its own. The two tests below report it instead, naming the cause.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Differential);

// The corpus was made: an empty folder would compare nothing.
TEST(DifferentialCorpus, HoldsTheProducedFiles) {
    // filesIn returns the same empty list for a missing folder and an empty one, so this catches
    // both.
    EXPECT_FALSE(filesIn(TAGLENS_DIFFERENTIAL_CORPUS).empty()) << "make_corpus.sh made no files";
}

// The real files are there: a missing folder would compare none of them.
TEST(DifferentialSamples, FolderHoldsTheRealFiles) {
    EXPECT_FALSE(filesIn(TAGLENS_SAMPLES_DIR).empty()) << "no sample files in " << TAGLENS_SAMPLES_DIR;
}

}  // namespace
