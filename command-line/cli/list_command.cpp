// `taglens list`: the header and every entry of every IFD of each file.
// Each IFD is written into the file's text as it is read, and the text of
// a long listing moves to a temporary file as it grows (batch/output_spool.h),
// so a file of many pages costs little memory. A file that fails part-way
// prints none of its listing, only the reason, so the text is handed on
// only once the whole file has been read. A listing stops at the entry
// bound (--max-entries): the entries up to it are printed, marked as cut,
// and the file fails, so that one hostile file can neither stall a batch
// nor fill the disk with its spool.
#include <fmt/core.h>

#include "batch/output_spool.h"
#include "cli/commands.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "reading/listing.h"

namespace tool {
namespace {

// Passes the listing to a writer, letting the spool take the text after
// each IFD.
template <typename Writer>
class SpoolingWriter final : public ListingVisitor {
public:
    SpoolingWriter(Writer& writer, OutputSpool& spool) : writer_(writer), spool_(spool) {}
    void header(const Header& header) override { writer_.header(header); }
    void ifd(const Ifd& ifd) override {
        writer_.ifd(ifd);
        spool_.settle();
    }

private:
    Writer& writer_;
    OutputSpool& spool_;
};

template <typename Writer>
FileResult listWith(const std::string& path, Writer& writer, OutputSpool& spool, std::uint64_t maxEntries) {
    SpoolingWriter<Writer> spooling(writer, spool);
    ListingLimits limits;
    limits.entries = maxEntries;
    ListingEnd end = visitListing(path, spooling, limits);
    if (!end.error.empty()) return FileResult{Outcome::kFailed, "", end.error, nullptr};
    if (!end.truncated) {
        writer.finish();
        return FileResult{Outcome::kDone, std::move(spool.text), "", spool.spilled()};
    }
    writer.finish(end.entries);
    std::string message = fmt::format("listing stopped after {} entries (--max-entries N raises the bound, 0 lifts it)",
                                      end.entries);
    return FileResult{Outcome::kFailed, std::move(spool.text), message, spool.spilled()};
}

}  // namespace

int runList(const ListOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kBlocks);
    const OutputStyle style = command.style;
    const std::uint64_t maxEntries = options.bound.maxEntries;
    command.work = [style, maxEntries](const std::string& path) {
        OutputSpool spool;
        if (style == OutputStyle::kBlocks) {
            ListingTextWriter writer(path, spool.text);
            return listWith(path, writer, spool, maxEntries);
        }
        ListingJsonWriter writer(path, style, spool.text);
        FileResult result = listWith(path, writer, spool, maxEntries);
        // A file that could not be listed has no text; one stopped at the bound keeps its own.
        if (result.outcome == Outcome::kFailed && result.out.empty() && !result.spilledOut)
            result.out = jsonRecord(errorJson(path, result.error), style);
        return result;
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
