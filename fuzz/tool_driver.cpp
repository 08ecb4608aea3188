// The bounds of the tool's reading, checked on one file.
#include "tool_driver.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include "check/check_file.h"
#include "exports/listing.h"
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
    Counting(Writer& writer, const std::string& out) : writer_(writer), out_(out) {}
    void header(const tool::Header& header) override { writer_.header(header); }
    void ifd(const tool::Ifd& ifd) override {
        entries += count(ifd);
        writer_.ifd(ifd);
    }
    std::uint64_t outputBytes() const override { return out_.size(); }
    std::uint64_t entries = 0;

private:
    static std::uint64_t count(const tool::Ifd& ifd) {
        std::uint64_t n = ifd.entries.size();
        for (const tool::Ifd& sub : ifd.subIfds) n += count(sub);
        return n;
    }
    Writer& writer_;
    const std::string& out_;
};

template <typename Writer>
std::string listWithin(const std::string& path, Writer& writer, const std::string& out, tool::Inventory inventory,
                       const char* what) {
    Counting<Writer> counting(writer, out);
    tool::ListingLimits limits;
    limits.entries = kEntries;
    limits.outputBytes = kOutputBytes;
    tool::ListingEnd end = tool::visitListing(path, counting, limits, inventory);
    if (counting.entries != end.entries) return std::string(what) + ": the entries handed over are not those counted";
    if (end.entries > kEntries) return std::string(what) + ": more entries than the bound";
    if (out.size() > kOutputBytes + kClosingBytes) return std::string(what) + ": more output than the bound";
    return "";
}

}  // namespace

std::string driveTool(const std::string& path) {
    std::string out;
    {
        tool::ListingJsonWriter writer(path, tool::OutputStyle::kJsonArray, out);
        std::string broken = listWithin(path, writer, out, tool::Inventory::kSubIfdsAndValues, "list --json");
        if (!broken.empty()) return broken;
    }
    out.clear();
    {
        tool::ListingTextWriter writer(path, false, out);
        std::string broken = listWithin(path, writer, out, tool::Inventory::kSubIfdsAndValuesForText, "list");
        if (!broken.empty()) return broken;
    }
    out.clear();
    {
        tool::ListingCsvWriter writer(path, out);
        std::string broken = listWithin(path, writer, out, tool::Inventory::kSubIfdsAndValues, "list --csv");
        if (!broken.empty()) return broken;
    }
    tool::CheckBudget budget;
    budget.entries = kEntries;
    tool::checkFile(path, budget);
    const std::string page = tool::mapHtml(tool::buildFileMap(path, budget));
    if (page.size() > tool::kMostPageBytes) return "map: a page past its bound";
    std::error_code error;
    const std::uintmax_t length = std::filesystem::file_size(path, error);
    if (!error) tool::predictRepairOfFile(path, length);
    return "";
}

}  // namespace tooldriver
