// The table of outcomes, and the files that cannot be read told apart by
// the reasons exports/file_problems.h gives them.
#include "output/outcome_words.h"

#include <array>

#include "exports/file_problems.h"

namespace tool {
namespace {

// Ties each file's result to one outcome, and each outcome to its words and its effect on the run.
// The rows are found by position, the outcome's number, both in the word lookup and in the tables
// a batch counts with. The builders of those tables copy every row, then pick which outcomes the
// summary lists and in what order. The last three functions work the other way, turning a reason,
// a verdict or a repair report into an outcome.
struct OutcomeRow {
    FileOutcome outcome;
    std::string_view word;     // JSON's
    std::string_view summary;  // "N ..." in the summary line
    bool failsTheRun;
    bool countedWhenNone;  // named in the summary of a run that had none
};

constexpr OutcomeRow kOutcomes[] = {
    {FileOutcome::kFailed, "failed", "failed", true, true},
    {FileOutcome::kNotTiff, "not a TIFF", "not a TIFF", true, false},
    {FileOutcome::kUnsupported, "unsupported", "unsupported", true, false},
    {FileOutcome::kDone, "done", "done", false, true},
    {FileOutcome::kWellFormed, "well-formed", "well-formed", false, true},
    {FileOutcome::kWarnings, "warnings", "with warnings", false, true},
    {FileOutcome::kErrors, "errors", "with errors", true, true},
    {FileOutcome::kInterrupted, "interrupted", "interrupted", true, false},
    {FileOutcome::kRepaired, "repaired", "repaired", false, true},
    {FileOutcome::kNothingToRepair, "nothing to repair", "nothing to repair", false, true},
    {FileOutcome::kSkipped, "skipped", "skipped", false, true},
};

// Runs at compile time: swapping the rows of kWarnings (5) and kErrors (6), say, stops the build
// at i = 5 instead of giving files each other's words.
constexpr bool rowsInOutcomeOrder() {
    for (std::size_t i = 0; i < std::size(kOutcomes); ++i)
        if (static_cast<std::size_t>(kOutcomes[i].outcome) != i) return false;
    return std::size(kOutcomes) <= kMostOutcomes;
}
static_assert(rowsInOutcomeOrder(), "row i describes outcome i");

// A command's outcomes: its own words first, then the three every command
// shares, failed last.
BatchOutcomes outcomes(std::initializer_list<FileOutcome> own) {
    BatchOutcomes table;
    // Emptied first so that row i lands at position i, whatever a fresh table holds.
    table.words.clear();
    // Rows of other commands go in too, so index(outcome) finds its entry in any command's table.
    for (const OutcomeRow& row : kOutcomes)
        table.words.push_back({std::string(row.summary), row.failsTheRun, row.countedWhenNone});
    table.summaryOrder.clear();
    // Holds positions in words, not words: check gets 4, 5, 6, 7, then 1, 2, 0.
    for (FileOutcome outcome : own) table.summaryOrder.push_back(index(outcome));
    for (FileOutcome outcome : {FileOutcome::kNotTiff, FileOutcome::kUnsupported, FileOutcome::kFailed})
        table.summaryOrder.push_back(index(outcome));
    return table;
}

}  // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view outcomeWord(FileOutcome outcome) { return kOutcomes[index(outcome)].word; }

BatchOutcomes readOutcomes() { return outcomes({FileOutcome::kDone}); }

BatchOutcomes checkOutcomes(bool strict) {
    BatchOutcomes table = outcomes(
        {FileOutcome::kWellFormed, FileOutcome::kWarnings, FileOutcome::kErrors, FileOutcome::kInterrupted});
    // Alters this table's copy alone; the shared row keeps its false.
    if (strict) table.words[index(FileOutcome::kWarnings)].failsTheRun = true;
    return table;
}

BatchOutcomes fixOutcomes(bool dryRun) {
    BatchOutcomes table = outcomes({FileOutcome::kRepaired, FileOutcome::kNothingToRepair, FileOutcome::kSkipped});
    if (dryRun) table.summaryNote = " (dry run: no file was changed)";
    return table;
}

FileOutcome readFailure(const std::string& reason) {
    switch (headerProblem(reason)) {
        case HeaderProblem::kNotTiff: return FileOutcome::kNotTiff;
        case HeaderProblem::kUnsupported: return FileOutcome::kUnsupported;
        // Any reason that is not one of the two header problems counts as a plain failure.
        default: return FileOutcome::kFailed;
    }
}

FileOutcome checkOutcome(CheckVerdict verdict) {
    switch (verdict) {
        case CheckVerdict::kWellFormed: return FileOutcome::kWellFormed;
        case CheckVerdict::kWarnings: return FileOutcome::kWarnings;
        case CheckVerdict::kErrors: return FileOutcome::kErrors;
        case CheckVerdict::kInterrupted: return FileOutcome::kInterrupted;
        case CheckVerdict::kNotTiff: return FileOutcome::kNotTiff;
        case CheckVerdict::kNotChecked: return FileOutcome::kUnsupported;
        default: return FileOutcome::kFailed;
    }
}

FileOutcome fixOutcome(const FixReport& report) {
    switch (report.outcome) {
        case Outcome::kRepaired: return FileOutcome::kRepaired;
        case Outcome::kNothingToRepair: return FileOutcome::kNothingToRepair;
        case Outcome::kSkipped: {
            FileOutcome unread = readFailure(report.reason);
            // kFailed here only means that the reason names no header problem, so the file stays
            // skipped, which does not fail the run; kNotTiff and kUnsupported do.
            return unread == FileOutcome::kFailed ? FileOutcome::kSkipped : unread;
        }
        default: return FileOutcome::kFailed;
    }
}

}  // namespace tool
