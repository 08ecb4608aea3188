// `taglens list`: the header and every entry of every IFD of each file.
// Each IFD is written into the file's text as it is read, and the text of
// a long listing moves to a temporary file as it grows (batch/output_spool.h),
// so a file of many pages costs little memory. A file that fails part-way
// prints none of its listing, only the reason, so the text is handed on
// only once the whole file has been read. An IFD that lies past or is cut
// by the end of the file is listed as the library reads it, with a warning.
// A listing stops at the entry bound (--max-entries): the entries up to it
// are printed, marked as cut, and the file fails, so that one hostile file
// can neither stall a batch nor fill the disk with its spool.
#include <fmt/core.h>

#include "batch/output_spool.h"
#include "cli/commands.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/outcome_words.h"
#include "output/text_output.h"
#include "tiff/ifd_end_warnings.h"
#include "exports/listing.h"

namespace tool {
namespace {

// Passes the listing to a writer, letting the spool take the text after
// each IFD, and to the watch on IFDs past the end of the file.
template <typename Writer>
class SpoolingWriter final : public ListingVisitor {
public:
    SpoolingWriter(Writer& writer, OutputSpool& spool, IfdEndWatch& watch)
        : writer_(writer), spool_(spool), watch_(watch) {}
    void header(const Header& header) override {
        writer_.header(header);
        watch_.header(header);
    }
    void ifd(const Ifd& ifd) override {
        writer_.ifd(ifd);
        watch_.ifd(ifd);
        spool_.settle();
    }

private:
    Writer& writer_;
    OutputSpool& spool_;
    IfdEndWatch& watch_;
};

// Text keeps its warnings to stderr; JSON has them in the object too.
// A cut listing says so in its text and JSON; CSV's rows stop, and stderr
// says why.
using Cut = std::optional<std::uint64_t>;
void finishWith(ListingTextWriter& writer, const std::vector<std::string>&, Cut cut) { writer.finish(cut); }
void finishWith(ListingJsonWriter& writer, const std::vector<std::string>& warnings, Cut cut) {
    writer.finish(warnings, cut);
}
void finishWith(ListingCsvWriter& writer, const std::vector<std::string>&, Cut) { writer.finish(); }

// A listing that was read whole is done, with a warning on stderr (and in
// the JSON) for an IFD past or cut by the end of the file.
template <typename Writer>
FileResult listWith(const std::string& path, Writer& writer, OutputSpool& spool, std::uint64_t maxEntries) {
    IfdEndWatch watch(path);
    SpoolingWriter<Writer> spooling(writer, spool, watch);
    ListingLimits limits;
    limits.entries = maxEntries;
    // Every style shows what the values mean, and text and CSV the values
    // that the library's text does not (XMP, rationals past the first).
    ListingEnd end = visitListing(path, spooling, limits, Inventory::kSubIfdsAndValues);
    if (!end.error.empty()) return FileResult{index(readFailure(end.error)), "", end.error, nullptr};
    std::vector<std::string> warnings = watch.warnings();
    if (!end.truncated) {
        finishWith(writer, warnings, std::nullopt);
        return FileResult{index(FileOutcome::kDone), std::move(spool.text), warningMessage(warnings), spool.spilled()};
    }
    finishWith(writer, warnings, end.entries);
    std::string message = fmt::format("listing stopped after {} {} (--max-entries N raises the bound, 0 lifts it)",
                                      end.entries, end.entries == 1 ? "entry" : "entries");
    if (!warnings.empty()) message = warningMessage(warnings) + "; " + message;
    return FileResult{kOutcomeFailed, std::move(spool.text), message, spool.spilled()};
}

}  // namespace

int runList(const ListOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kBlocks);
    command.csvHeader = kListCsvHeader;
    command.outcomes = readOutcomes();
    const OutputStyle style = command.style;
    const bool escapeNames = options.batch.terminalOutput;
    const std::uint64_t maxEntries = options.bound.maxEntries;
    command.work = [style, escapeNames, maxEntries](const std::string& path) {
        OutputSpool spool;
        if (style == OutputStyle::kBlocks) {
            ListingTextWriter writer(path, escapeNames, spool.text);
            return listWith(path, writer, spool, maxEntries);
        }
        if (style == OutputStyle::kCsv) {
            ListingCsvWriter writer(path, spool.text);
            FileResult result = listWith(path, writer, spool, maxEntries);
            // A file that failed, at the start or at the entry bound, ends with its error row.
            if (result.outcome != index(FileOutcome::kDone)) result.out += listErrorCsv(path, result.error);
            return result;
        }
        ListingJsonWriter writer(path, style, spool.text);
        FileResult result = listWith(path, writer, spool, maxEntries);
        // A file that could not be listed has no text; one stopped at the bound keeps its own.
        if (result.outcome != index(FileOutcome::kDone) && result.out.empty() && !result.spilledOut)
            result.out = jsonRecord(errorJson(path, result.error), style);
        return result;
    };
    if (style == OutputStyle::kJsonArray || style == OutputStyle::kJsonLines)
        command.failureText = [style](const std::string& path, const std::string& error) {
            return jsonRecord(errorJson(path, error), style);
        };
    if (style == OutputStyle::kCsv) command.failureText = listErrorCsv;
    return runBatch(options.batch, command);
}

}  // namespace tool
