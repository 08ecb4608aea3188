// `taglens list`: the header and every entry of every IFD of each file.
// Each IFD is written into the file's text as it is read, and the text goes
// on to stdout as it grows, or to a temporary file where it must wait its
// turn (batch/output_spool.h), so a file of many pages costs little
// memory, and a cut or a kill leaves what was printed (with --jobs, closed
// as a cut closes it, by the ending each piece carries). A file that fails
// part-way keeps the listing up to where it failed, and says why (on
// stderr; JSON adds "error" to its object). An IFD that lies past or is
// cut by the end of the file is listed as the library reads it, with a
// warning. A listing stops at the file's budget (--max-entries, the output
// bound, one IFD's bound): the entries up to it are printed, marked as
// cut, and the file fails, so that one hostile file can neither stall a
// batch nor fill the disk.
#include <fmt/core.h>

#include <algorithm>
#include <exception>
#include <type_traits>

#include "batch/output_spool.h"
#include "cli/commands.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/outcome_words.h"
#include "output/text_output.h"
#include "listing/ifd_end_warnings.h"
#include "exports/listing.h"

namespace tool {
namespace {

struct ListingBounds {
    std::uint64_t maxEntries;
    std::uint64_t maxOutputBytes;
};

// How a cut ends each style's text just after an IFD written whole: text
// with its last line, JSON with its last members and the object closed,
// CSV with the file's error row.
std::string cutEnding(ListingTextWriter&, const std::string&, std::uint64_t entries, std::string_view why) {
    return ListingTextWriter::cutEnding(entries, why);
}
std::string cutEnding(ListingJsonWriter& writer, const std::string&, std::uint64_t entries, std::string_view why) {
    return writer.cutEnding(entries, why);
}
std::string cutEnding(ListingCsvWriter&, const std::string& path, std::uint64_t, std::string_view why) {
    return listErrorCsv(path, std::string(why));
}

// Passes the listing to a writer, letting the spool take the text after
// each IFD, and to the watch on IFDs past the end of the file. While it
// lives the spool knows how a cut there ends the text.
template <typename Writer>
class SpoolingWriter final : public ListingVisitor {
public:
    SpoolingWriter(const std::string& path, Writer& writer, OutputSpool& spool, IfdEndWatch& watch)
        : writer_(writer), spool_(spool), watch_(watch) {
        spool_.cutEnding = [this, &path](std::string_view why) { return cutEnding(writer_, path, entries, why); };
    }
    ~SpoolingWriter() override { spool_.cutEnding = nullptr; }
    SpoolingWriter(const SpoolingWriter&) = delete;
    SpoolingWriter& operator=(const SpoolingWriter&) = delete;
    void header(const Header& header) override {
        writer_.header(header);
        watch_.header(header);
        started = true;
        boundary = spool_.text.size();
    }
    void ifd(const Ifd& ifd) override {
        writer_.ifd(ifd);
        watch_.ifd(ifd);
        ++ifds;
        entries += entriesWithSubIfds(ifd);
        spool_.settle();
        boundary = spool_.text.size();
    }
    std::uint64_t outputBytes() const override { return spool_.size(); }

    bool started = false;  // the header is written
    std::size_t ifds = 0;  // IFDs written whole
    std::uint64_t entries = 0;  // in them and their sub-IFDs
    // Where the text held ends after the last IFD written whole: a failure
    // inside the next one (memory that ran out) cuts the text back to it.
    std::size_t boundary = 0;

private:
    Writer& writer_;
    OutputSpool& spool_;
    IfdEndWatch& watch_;
};

// Text keeps its warnings to stderr; JSON has them in the object too.
// A cut listing says so in its text and JSON; CSV's rows stop, its error
// row follows them, and stderr says why.
using Cut = std::optional<std::uint64_t>;
void finishWith(ListingTextWriter& writer, const std::vector<std::string>&, Cut cut, std::string_view bound) {
    writer.finish(cut, bound);
}
void finishWith(ListingJsonWriter& writer, const std::vector<std::string>& warnings, Cut cut, std::string_view) {
    writer.finish(warnings, cut);
}
void finishWith(ListingCsvWriter& writer, const std::vector<std::string>&, Cut, std::string_view) { writer.finish(); }

// A listing that failed part-way: JSON closes its object with the reason;
// text and CSV keep what they have (CSV then its error row), the reason
// going to stderr.
void failWith(ListingTextWriter&, std::size_t, const std::string&) {}
void failWith(ListingJsonWriter& writer, std::size_t ifds, const std::string& error) {
    writer.backToIfds(ifds);
    writer.finish({}, std::nullopt, error);
}
void failWith(ListingCsvWriter&, std::size_t, const std::string&) {}

// The bound that stopped a listing, as its text's mark names it, and the
// message for stderr.
std::string_view boundMark(ListingBound bound) {
    switch (bound) {
        case ListingBound::kEntries: return "--max-entries";
        case ListingBound::kOutputBytes: return "--max-output-bytes";
        case ListingBound::kOneIfd: break;
        case ListingBound::kInterrupted: return "interrupted";
    }
    return "one IFD's bound";
}

std::string cutMessage(const ListingEnd& end, const ListingBounds& bounds) {
    const std::string stopped =
        fmt::format("listing stopped after {} {}", end.entries, end.entries == 1 ? "entry" : "entries");
    switch (end.stoppedBy) {
        case ListingBound::kEntries: return stopped + " (--max-entries N raises the bound, 0 lifts it)";
        case ListingBound::kOutputBytes:
            return fmt::format("{}, before its output could pass {} bytes (--max-output-bytes N raises the bound, 0 "
                               "lifts it)",
                               stopped, bounds.maxOutputBytes);
        case ListingBound::kOneIfd: break;
        case ListingBound::kInterrupted: return stopped + ": interrupted";
    }
    return fmt::format("{}: one IFD with its sub-IFDs would hold or write more than {} MiB", stopped,
                       kMostBytesPerIfd >> 20);
}

// A listing that was read whole is done, with a warning on stderr (and in
// the JSON) for an IFD past or cut by the end of the file.
template <typename Writer>
FileResult listWith(const std::string& path, Writer& writer, OutputSpool& spool, const ListingBounds& bounds) {
    IfdEndWatch watch(path);
    SpoolingWriter<Writer> spooling(path, writer, spool, watch);
    ListingLimits limits;
    limits.entries = bounds.maxEntries;
    limits.outputBytes = bounds.maxOutputBytes;
    // Every style shows what the values mean; JSON and CSV show every
    // value, text the bytes that are text (XMP) as well.
    constexpr Inventory inventory = std::is_same_v<Writer, ListingTextWriter> ? Inventory::kSubIfdsAndValuesForText
                                                                              : Inventory::kSubIfdsAndValues;
    ListingEnd end;
    try {
        end = visitListing(path, spooling, limits, inventory);
    } catch (const std::exception& failure) {
        // Memory that ran out above all: the text up to the IFD it struck
        // in is kept, and closed as a failure part-way closes it.
        end.error = failureReason(failure);
    }
    if (!end.error.empty()) {
        if (!spooling.started) return FileResult{index(readFailure(end.error)), "", end.error, nullptr};
        spool.text.resize(std::min(spool.text.size(), spooling.boundary));
        failWith(writer, spooling.ifds, end.error);
        return FileResult{kOutcomeFailed, std::move(spool.text), end.error, spool.spilled()};
    }
    std::vector<std::string> warnings = watch.warnings();
    if (!end.truncated) {
        finishWith(writer, warnings, std::nullopt, "");
        return FileResult{index(FileOutcome::kDone), std::move(spool.text), warningMessage(warnings), spool.spilled()};
    }
    finishWith(writer, warnings, end.entries, boundMark(end.stoppedBy));
    std::string message = cutMessage(end, bounds);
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
    const ListingBounds bounds{options.bound.maxEntries, options.maxOutputBytes};
    command.spooledWork = [style, escapeNames, bounds](const std::string& path, OutputSpool& spool) {
        if (style == OutputStyle::kBlocks) {
            ListingTextWriter writer(path, escapeNames, spool.text);
            return listWith(path, writer, spool, bounds);
        }
        if (style == OutputStyle::kCsv) {
            ListingCsvWriter writer(path, spool.text);
            FileResult result = listWith(path, writer, spool, bounds);
            // A file that failed, at the start, part-way or at a bound, ends with its error row.
            if (result.outcome != index(FileOutcome::kDone)) result.out += listErrorCsv(path, result.error);
            return result;
        }
        ListingJsonWriter writer(path, style, spool.text);
        FileResult result = listWith(path, writer, spool, bounds);
        // A file that could not be opened has no text: its object is the error's.
        if (result.outcome != index(FileOutcome::kDone) && spool.size() == 0 && result.out.empty())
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
