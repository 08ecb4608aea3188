// The tool's listing, which reaches each IFD from the one before it, against
// the plain calling order, which walks from IFD 1 for every entry: the same
// header, IFDs, offsets, entries and errors for every file. The files are the
// differential corpus (made at test time), the real samples, the project's
// samples, the hostile files and small chains with IFDs that have no entries.
// Over the same files, the text listing, which decodes only the values text
// shows, against the text of a listing with every value.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_files.h"
#include "exports/library_calls.h"
#include "exports/listing.h"
#include "output/text_output.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace {

namespace fs = std::filesystem;
using tifftest::Bytes;
using tifftest::TempFile;

// The reference: the calling order the header documents, GetTag(ifd, entry)
// from the real header for every entry, so each call walks from IFD 1. What
// it reports, and when it gives up, is what the tool printed before it
// listed in linear time.
tool::ListingResult walkFromFirstIfd(const std::string& path, std::int32_t ifdLimit) {
    tool::ListingResult result;
    if (OpenTIFF(0, path.c_str()) != ResultOk) {
        result.error = "cannot open";
        return result;
    }
    struct CloseOnExit {
        ~CloseOnExit() { CloseTIFF(0); }
    } closeFile;
    TiffHeaderInfo header{};
    if (GetHeader(0, &header) != ResultOk) {
        result.error = "header refused";
        return result;
    }
    result.listing.header.byteOrder.assign(header.byteOrder, 2);
    result.listing.header.version = header.version;
    result.listing.header.firstIfdOffset = header.firstIfdOffset;
    result.listing.header.firstIfdEntryCount = static_cast<std::uint32_t>(header.firstIfdEntryCount);
    std::int32_t ifdCount = GetIFDCount(0);
    if (ifdCount == 0 && header.firstIfdOffset != 0) {
        result.error = "cannot read the IFD chain";
        return result;
    }
    tool::TagRecord tag;
    for (std::int32_t number = 1; number <= std::min(ifdCount, ifdLimit); ++number) {
        tool::Ifd ifd;
        ifd.number = number;
        if (number == 1) ifd.offset = header.firstIfdOffset;
        // An IFD whose first entry cannot be had lists as one without
        // entries; a later entry that cannot be had ends the listing.
        for (std::int32_t index = 1;; ++index) {
            if (GetTag(0, number, index, &tag, &header) != ResultOk) {
                if (index > 1) {
                    result.error = "cannot read an entry";
                    return result;
                }
                break;
            }
            ifd.offset = tag.ifdOffset;
            ifd.entries.push_back({static_cast<std::uint32_t>(tag.tag), static_cast<std::uint32_t>(tag.type),
                                   static_cast<std::uint32_t>(tag.count), tag.dataOffset, tag.text, {},
                                   static_cast<std::uint32_t>(tag.count)});
            if (index == tag.ifdEntryCount) break;
        }
        result.listing.ifds.push_back(std::move(ifd));
    }
    return result;
}

// Everything a listing holds, one line per IFD and entry, so that a
// difference shows as a line.
std::string describe(const tool::ListingResult& result) {
    std::ostringstream out;
    if (!result.ok()) {
        // The reference words errors its own way; only the fact counts.
        out << "error\n";
        return out.str();
    }
    const tool::Header& h = result.listing.header;
    out << "header " << h.byteOrder << " " << h.version << " " << h.firstIfdOffset << " " << h.firstIfdEntryCount
        << "\n";
    for (const tool::Ifd& ifd : result.listing.ifds) {
        out << "IFD " << ifd.number << " at " << (ifd.offset ? std::to_string(*ifd.offset) : "-") << ", "
            << ifd.entries.size() << " entries\n";
        for (const tool::Entry& e : ifd.entries)
            out << "  " << e.tag << " " << e.type << " " << e.count << " " << e.dataOffset << " [" << e.text << "]\n";
    }
    return out.str();
}

constexpr std::int32_t kEveryIfd = std::numeric_limits<std::int32_t>::max();

// Every IFD; the first alone, as `taglens fix` reads it; the first two, a
// limit that cuts a longer chain.
void expectSameListing(const std::string& path, std::initializer_list<std::int32_t> limits = {kEveryIfd, 1, 2}) {
    for (std::int32_t limit : limits) {
        SCOPED_TRACE("at most " + std::to_string(limit) + " IFDs");
        tool::ListingResult linear = tool::readListing(path, limit);
        tool::ListingResult reference = walkFromFirstIfd(path, limit);
        // The tool's messages for files that do not open or are refused;
        // a big-endian or BigTIFF file is listed by the tool's own reader.
        if (reference.error == "cannot open" || reference.error == "header refused") {
            EXPECT_TRUE(!linear.ok() || linear.listing.header.readRaw);
            continue;
        }
        EXPECT_EQ(describe(linear), describe(reference));
    }
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error))
        if (item.is_regular_file() && item.path().extension() != ".md") files.push_back(item.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Folders of real files. One that is absent or empty fails the test, named:
// the differential corpus is made by the differential test's fixture.
TEST(LinearListing, EqualsTheWalkFromIfd1OverRealFiles) {
    const std::string folders[] = {TAGLENS_DIFFERENTIAL_CORPUS, TAGLENS_SAMPLES_DIR, TAGLENS_SOURCE_DIR "/samples"};
    for (const std::string& folder : folders) {
        std::vector<std::string> files = filesIn(folder);
        if (files.empty()) {
            ADD_FAILURE() << "no files in " << folder;
            continue;
        }
        for (const std::string& path : files) {
            SCOPED_TRACE(path);
            expectSameListing(path);
        }
    }
}

// The text of a listing of `path` that reads `inventory`, within an entry
// bound (which cuts both readings at the same entry), and its error.
std::string textListing(const std::string& path, tool::Inventory inventory) {
    std::string out;
    tool::ListingTextWriter writer(path, false, out);
    tool::ListingLimits limits;
    limits.entries = 20'000;
    tool::ListingEnd end = tool::visitListing(path, writer, limits, inventory);
    writer.finish(end.truncated ? std::optional<std::uint64_t>(end.entries) : std::nullopt, "bound");
    return out + end.error;
}

void expectSameText(const std::string& path) {
    EXPECT_EQ(textListing(path, tool::Inventory::kSubIfdsAndValuesForText),
              textListing(path, tool::Inventory::kSubIfdsAndValues));
}

// 33 DOUBLE values of 65,536 numbers over the same 512 KiB spend the file's
// 16 MiB of value bytes before the SampleFormat of 3 values and the
// ImageDescription after them: left out, they still spend it, so those two
// show no meaning and read as their text reads, as with every value read.
Bytes valueBytesSpentEarly() {
    constexpr std::uint16_t kDouble = 12, kSampleFormat = 339, kDoubles = 33;
    constexpr std::uint32_t kCount = 65536;
    const std::uint16_t entries = kDoubles + 2;
    const std::uint32_t afterIfd = 8 + 2 + 12u * entries + 4;
    const std::uint32_t formats = afterIfd, description = afterIfd + 6, doubles = afterIfd + 16;
    Bytes out = tifftest::cat({tifftest::header(8), tifftest::le16(entries)});
    for (std::uint16_t i = 0; i < kDoubles; ++i)
        out = tifftest::cat({out, tifftest::entryBytes(static_cast<std::uint16_t>(65000 + i), kDouble, kCount, doubles)});
    out = tifftest::cat({out, tifftest::entryBytes(kSampleFormat, tifftest::kShort, 3, formats),
                         tifftest::entryBytes(tifftest::kImageDescription, tifftest::kAscii, 10, description),
                         tifftest::le32(0), tifftest::le16(1), tifftest::le16(2), tifftest::le16(3)});
    const std::string text = "caf\xc3\xa9 \xe9t\xe9";
    out.insert(out.end(), text.begin(), text.end());
    out.resize(doubles + std::size_t{kCount} * 8);
    return out;
}

TEST(LinearListing, TextReadsAsWithEveryValueOverEveryFile) {
    const std::string folders[] = {TAGLENS_DIFFERENTIAL_CORPUS, TAGLENS_SAMPLES_DIR, TAGLENS_SOURCE_DIR "/samples",
                                   TAGLENS_SOURCE_DIR "/fuzz/corpus"};
    for (const std::string& folder : folders) {
        std::vector<std::string> files = filesIn(folder);
        if (files.empty()) ADD_FAILURE() << "no files in " << folder;
        for (const std::string& path : files) {
            SCOPED_TRACE(path);
            expectSameText(path);
        }
    }
    for (const tifftest::HostileFile& hostile : tifftest::hostileFiles()) {
        SCOPED_TRACE(hostile.failureClass + "/" + hostile.name);
        TempFile file(hostile.bytes);
        expectSameText(file.path());
    }
    TempFile spent(valueBytesSpentEarly());
    expectSameText(spent.path());
    const std::string text = textListing(spent.path(), tool::Inventory::kSubIfdsAndValuesForText);
    EXPECT_NE(text.find("SampleFormat"), std::string::npos) << text;
    EXPECT_EQ(text.find("(unsigned integer"), std::string::npos) << text;
}

TEST(LinearListing, EqualsTheWalkFromIfd1OverHostileFiles) {
    for (const tifftest::HostileFile& hostile : tifftest::hostileFiles()) {
        SCOPED_TRACE(hostile.failureClass + "/" + hostile.name);
        TempFile file(hostile.bytes);
        // Some claim 65,535 entries per IFD: one whole listing each is enough.
        expectSameListing(file.path(), {kEveryIfd});
    }
}

// A chain laid out by hand: IFD i holds entryCounts[i] ImageWidth entries
// and links to the next; the last links to IFD `lastLinkTo` (an index from
// 0) or, when it is absent, to 0.
Bytes chain(const std::vector<std::uint16_t>& entryCounts, std::optional<std::size_t> lastLinkTo = {}) {
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 8;
    for (std::uint16_t count : entryCounts) {
        offsets.push_back(at);
        at += 2 + 12 * std::uint32_t{count} + 4;
    }
    Bytes out = tifftest::header(offsets.front());
    for (std::size_t i = 0; i < entryCounts.size(); ++i) {
        out = tifftest::cat({out, tifftest::le16(entryCounts[i])});
        for (std::uint16_t e = 0; e < entryCounts[i]; ++e)
            out = tifftest::cat({out, tifftest::entryBytes(tifftest::kImageWidth, tifftest::kShort, 1,
                                                           static_cast<std::uint32_t>(100 * i + e))});
        std::uint32_t link = i + 1 < entryCounts.size() ? offsets[i + 1] : lastLinkTo ? offsets[*lastLinkTo] : 0;
        out = tifftest::cat({out, tifftest::le32(link)});
    }
    return out;
}

struct ChainCase {
    const char* label;
    Bytes file;
};

TEST(LinearListing, EqualsTheWalkFromIfd1OverChainsWithEmptyIfds) {
    const ChainCase cases[] = {
        {"an empty IFD in the middle", chain({2, 0, 3})},
        {"empty IFDs one after another in the middle", chain({1, 0, 0, 0, 2, 1})},
        {"an empty IFD at the end", chain({2, 3, 0})},
        {"empty IFDs at the end", chain({1, 0, 0})},
        {"an empty first IFD", chain({0, 2, 1})},
        {"only empty IFDs", chain({0, 0, 0, 0})},
        {"an empty IFD that links to itself", chain({2, 0}, 1)},
        {"a loop back to the first IFD over an empty one", chain({1, 0, 2}, 0)},
        {"a loop back to an empty IFD", chain({1, 0, 2, 1}, 1)},
        {"a loop from an empty IFD to a later one", chain({1, 2, 1, 0}, 2)},
        {"a long chain with every third IFD empty", chain({3, 1, 0, 3, 1, 0, 3, 1, 0, 3, 1, 0, 2})},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFile file(c.file);
        expectSameListing(file.path());
    }
}

}  // namespace
