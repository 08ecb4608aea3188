// The bounds of the tool's reading, checked on one file.
#include "tool_driver.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check_file.h"
#include "exports/export_view.h"
#include "exports/listing.h"
#include "listing/raw_listing.h"
#include "map/file_map.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/map_html.h"
#include "output/text_output.h"
#include "repair/repair_prediction.h"

namespace tooldriver {
namespace {

// Room for what a listing writes after its last entry: its close, the
// mark of a cut, the warnings of IFDs past the end.
constexpr std::uint64_t kClosingBytes = 64 * 1024;

// Passes the listing to a writer and counts what it hands over.
template <typename Writer>
class Counting final : public tool::ListingVisitor {
public:
    // Both references are kept, not copied, so the writer and the string it fills must outlive
    // this visitor.
    Counting(Writer& writer, const std::string& out) : writer_(writer), out_(out) {}
    void header(const tool::Header& header) override { writer_.header(header); }
    void ifd(const tool::Ifd& ifd) override {
        // Counted from the IFD as it is handed over, so the total does not depend on what the
        // writer prints of it.
        entries += count(ifd);
        writer_.ifd(ifd);
    }
    // Reports the current size of the output string, which lets the listing hold its output limit
    // against what has been written so far.
    std::uint64_t outputBytes() const override { return out_.size(); }
    std::uint64_t entries = 0;

private:
    // Counts an IFD's own entries and, by recursion, those of its sub-IFDs at every depth: 3
    // entries with sub-IFDs of 2 and 4 give 9.
    static std::uint64_t count(const tool::Ifd& ifd) {
        std::uint64_t n = ifd.entries.size();
        for (const tool::Ifd& sub : ifd.subIfds) n += count(sub);
        return n;
    }
    Writer& writer_;
    const std::string& out_;
};

// A file read by its path, as the tool reads it: the exports decide who
// reads it.
class ByPath {
public:
    explicit ByPath(const std::string& path) : path_(path) {}
    const std::string& name() const { return path_; }
    tool::ListingEnd list(tool::ListingVisitor& visitor, const tool::ListingLimits& limits, tool::Inventory inventory) {
        return tool::visitListing(path_, visitor, limits, inventory);
    }
    std::string mapPage(const tool::CheckBudget& budget) {
        // The result is dropped; the call is here to run the check by path under the budget, apart
        // from the map built next.
        tool::checkFile(path_, budget);
        return tool::mapHtml(tool::buildFileMap(path_, budget));
    }
    void predictRepair() {
        // The error_code overload reports a missing or unreadable file without throwing; the
        // prediction is then skipped, as it needs a length.
        std::error_code error;
        const std::uintmax_t length = std::filesystem::file_size(path_, error);
        if (!error) tool::predictRepairOfFile(path_, length);
    }

private:
    std::string path_;
};

// A file the tool reads itself (big-endian, BigTIFF), from its bytes in
// memory: the same readers the path leads to, without the file.
class InMemory {
public:
    // Borrows the source and the header, so both must outlive this object.
    InMemory(tool::MemoryByteSource& source, const tool::FileHeader& header) : source_(source), header_(header) {}
    const std::string& name() const { return name_; }
    tool::ListingEnd list(tool::ListingVisitor& visitor, const tool::ListingLimits& limits, tool::Inventory inventory) {
        return tool::visitRawListing(source_, header_, visitor, limits, inventory);
    }
    std::string mapPage(const tool::CheckBudget& budget) {
        // One check serves the page here: its result goes straight into the map, together with the
        // same source.
        const tool::FileCheck check = tool::checkSource(source_, tool::viewOfOwnReading(source_, header_, false), budget);
        return tool::mapHtml(tool::buildFileMap(name_, check, source_));
    }
    void predictRepair() { tool::predictRepair(tool::viewOfOwnReading(source_, header_), source_.length()); }

private:
    tool::MemoryByteSource& source_;
    const tool::FileHeader& header_;
    // Stands in for a path, since bytes in memory have none; the writers and the map take it as
    // the file's name.
    std::string name_ = "input.tif";
};

// Runs one listing through a counting visitor and returns "" or the first bound broken, prefixed
// with `what`. `out` must be the string `writer` fills and must start empty, because its whole
// size is measured.
template <typename Reading, typename Writer>
std::string listWithin(Reading& reading, Writer& writer, const std::string& out, tool::Inventory inventory,
                       const char* what) {
    Counting<Writer> counting(writer, out);
    tool::ListingLimits limits;
    limits.entries = kEntries;
    limits.outputBytes = kOutputBytes;
    tool::ListingEnd end = reading.list(counting, limits, inventory);
    // Compared first, because the entry bound below relies on the listing's own count being true.
    if (counting.entries != end.entries) return std::string(what) + ": the entries handed over are not those counted";
    if (end.entries > kEntries) return std::string(what) + ": more entries than the bound";
    // The limit leaves room for the closing text: 1,048,576 + 65,536 = 1,114,112 bytes still pass,
    // one more fails.
    if (out.size() > kOutputBytes + kClosingBytes) return std::string(what) + ": more output than the bound";
    return "";
}

// Works with either reading class, which need only share name, list, mapPage and predictRepair.
// The steps run in order and stop at the first broken bound, so later ones are not reached.
template <typename Reading>
std::string drive(Reading& reading) {
    const std::string& name = reading.name();
    std::string out;
    {
        tool::ListingJsonWriter writer(name, tool::OutputStyle::kJsonArray, out);
        std::string broken = listWithin(reading, writer, out, tool::Inventory::kSubIfdsAndValues, "list --json");
        if (!broken.empty()) return broken;
    }
    // Emptied between listings, or the earlier output would count against the next one's limit.
    // The writer that refers to the string has already gone out of scope.
    out.clear();
    {
        tool::ListingTextWriter writer(name, false, out);
        std::string broken = listWithin(reading, writer, out, tool::Inventory::kSubIfdsAndValuesForText, "list");
        if (!broken.empty()) return broken;
    }
    out.clear();
    {
        tool::ListingCsvWriter writer(name, out);
        std::string broken = listWithin(reading, writer, out, tool::Inventory::kSubIfdsAndValues, "list --csv");
        if (!broken.empty()) return broken;
    }
    tool::CheckBudget budget;
    budget.entries = kEntries;
    if (reading.mapPage(budget).size() > tool::kMostPageBytes) return "map: a page past its bound";
    // Nothing is compared here; the step passes by returning.
    reading.predictRepair();
    return "";
}

}  // namespace

std::string driveTool(const std::string& path) {
    ByPath reading(path);
    return drive(reading);
}

bool driveToolInMemory(const std::uint8_t* data, std::size_t size, std::string& broken) {
    tool::MemoryByteSource source(std::vector<std::uint8_t>(data, data + size));
    const tool::FileHeader header = tool::readFileHeader(source);
    // Classic little-endian files and refused headers leave here before `broken` is touched, so a
    // caller must pass it in empty or ignore it on false.
    if (header.state != tool::FileHeader::State::kTiff || header.layout == tool::kClassicLittleEndian) return false;
    InMemory reading(source, header);
    broken = drive(reading);
    return true;
}

}  // namespace tooldriver
