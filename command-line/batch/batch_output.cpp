// Putting the files' texts together. A JSON array is written piece by piece
// in the very layout a whole-document dump gives: "[", each element
// indented one level (its text comes so), "," between them, "]"; "[]"
// when empty.
#include "batch/batch_output.h"

#include <fmt/core.h>


#include "batch/exit_status.h"

namespace tool {
namespace {

constexpr std::string_view kElementIndent = "  ";

}  // namespace

BatchOutput::BatchOutput(Console& console, OutputStyle style, SummaryWords words, FailingOutcomes failing,
                         std::string csvHeader)
    : console_(console), style_(style), words_(words), failing_(failing), csvHeader_(std::move(csvHeader)) {}

void BatchOutput::startOutput() {
    if (started_) return;
    started_ = true;
    if (style_ == OutputStyle::kCsv) console_.out(csvHeader_);
}

void BatchOutput::startText() {
    if (inText_) return;
    inText_ = true;
    switch (style_) {
        case OutputStyle::kLines:
        case OutputStyle::kJsonLines:
        case OutputStyle::kCsv:
            break;
        case OutputStyle::kBlocks:
            if (printed_ != 0) console_.out("\n");
            break;
        case OutputStyle::kJsonArray:
            console_.out(printed_ == 0 ? "[\n" : ",\n");
            console_.out(kElementIndent);
            break;
    }
    ++printed_;
}

void BatchOutput::writePiece(std::string_view text) { console_.out(text); }

void BatchOutput::stream(std::string_view text) {
    if (text.empty()) return;
    startOutput();
    startText();
    writePiece(text);
}

void BatchOutput::add(const std::string& path, const FileResult& result) {
    startOutput();
    ++files_;
    Outcome outcome = result.outcome;
    if (!result.error.empty()) console_.error(path, result.error);
    if (!result.out.empty() || result.spilledOut) {
        startText();
        // The spilled start first; should it not read back, only a part
        // of the text is out and the file fails as a whole.
        if (result.spilledOut &&
            !result.spilledOut->read([this](std::string_view piece) { writePiece(piece); })) {
            console_.error(path, kSpillUnreadable);
            outcome = Outcome::kFailed;
        } else {
            writePiece(result.out);
        }
    }
    inText_ = false;
    ++counts_.at(static_cast<std::size_t>(outcome));
    console_.fileDone();
}

int BatchOutput::finish(Interrupt interrupt) {
    startOutput();
    if (style_ == OutputStyle::kJsonArray) console_.out(printed_ == 0 ? "[]\n" : "\n]\n");
    console_.flush();
    auto count = [&](Outcome outcome) { return counts_[static_cast<std::size_t>(outcome)]; };
    const std::size_t failed = count(Outcome::kFailed);
    const bool interrupted = interrupt != Interrupt::kNone;
    // A run over an empty list (or a walk that found nothing) is not an
    // error, but it should not pass without a word.
    if (files_ == 0 && !interrupted) console_.note("no files to work on: the inputs named none");
    if ((files_ > 1 || interrupted) && words_ != SummaryWords::kNone) {
        std::string summary;
        if (words_ == SummaryWords::kRead) {
            summary = fmt::format("{} files: {} done, {} failed", files_, count(Outcome::kDone), failed);
        } else if (words_ == SummaryWords::kCheck) {
            summary = fmt::format("{} files: {} well-formed, {} with warnings, {} with errors, {} not checked, {} failed",
                                  files_, count(Outcome::kWellFormed), count(Outcome::kWarnings),
                                  count(Outcome::kErrors), count(Outcome::kNotChecked), failed);
        } else {
            summary = fmt::format("{} files: {} repaired, {} nothing to repair, {} skipped, {} failed", files_,
                                  count(Outcome::kRepaired), count(Outcome::kNothingToRepair),
                                  count(Outcome::kSkipped), failed);
            if (words_ == SummaryWords::kRepairDryRun) summary += " (dry run: no file was changed)";
        }
        if (interrupted) summary += "; interrupted, no further file was started";
        console_.note(summary);
    }
    if (interrupt == Interrupt::kInterrupt) return kExitInterrupted;
    if (interrupt == Interrupt::kTerminate) return kExitTerminated;
    for (std::size_t outcome = 0; outcome < kOutcomeCount; ++outcome)
        if (counts_[outcome] > 0 && failing_.has(static_cast<Outcome>(outcome))) return kExitFileFailed;
    return kExitSuccess;
}

}  // namespace tool
