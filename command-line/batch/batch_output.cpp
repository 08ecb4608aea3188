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

BatchOutput::BatchOutput(Console& console, OutputStyle style, BatchOutcomes outcomes, std::string csvHeader)
    : console_(console), style_(style), outcomes_(std::move(outcomes)), csvHeader_(std::move(csvHeader)) {}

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
    // An outcome outside the command's table (a worker of another build)
    // is a failure.
    OutcomeIndex outcome = result.outcome < outcomes_.words.size() ? result.outcome : kOutcomeFailed;
    if (!result.error.empty()) console_.error(path, result.error);
    if (!result.out.empty() || result.spilledOut) {
        startText();
        // The spilled start first; should it not read back, only a part
        // of the text is out and the file fails as a whole.
        if (result.spilledOut &&
            !result.spilledOut->read([this](std::string_view piece) { writePiece(piece); })) {
            console_.error(path, kSpillUnreadable);
            outcome = kOutcomeFailed;
        } else {
            writePiece(result.out);
        }
    }
    inText_ = false;
    ++counts_.at(static_cast<std::size_t>(outcome));
    tallies_.resize(outcomes_.tallyNames.size());
    for (std::size_t i = 0; i < result.tallies.size() && i < tallies_.size(); ++i) tallies_[i] += result.tallies[i];
    console_.fileDone();
}

// An element of the batch's own (the summary record), indented by its
// producer as every element is.
void BatchOutput::writeElement(const std::string& text) {
    startText();
    writePiece(text);
    inText_ = false;
}

int BatchOutput::finish(Interrupt interrupt) {
    startOutput();
    tallies_.resize(outcomes_.tallyNames.size());
    const bool jsonOutput = style_ == OutputStyle::kJsonArray || style_ == OutputStyle::kJsonLines;
    if (jsonOutput && outcomes_.summaryRecord) {
        BatchTotals totals{files_, counts_, tallies_};
        writeElement(outcomes_.summaryRecord(totals));
    }
    if (style_ == OutputStyle::kJsonArray) console_.out(printed_ == 0 ? "[]\n" : "\n]\n");
    console_.flush();
    const bool interrupted = interrupt != Interrupt::kNone;
    // A run over an empty list (or a walk that found nothing) is not an
    // error, but it should not pass without a word.
    if (files_ == 0 && !interrupted) console_.note("no files to work on: the inputs named none");
    if ((files_ > 1 || interrupted) && outcomes_.summary) {
        std::string summary = fmt::format("{} files:", files_);
        const char* separator = " ";
        for (OutcomeIndex outcome : outcomes_.summaryOrder) {
            const OutcomeWords& words = outcomes_.words.at(outcome);
            if (counts_[outcome] == 0 && !words.countedWhenNone) continue;
            summary += fmt::format("{}{} {}", separator, counts_[outcome], words.summary);
            separator = ", ";
        }
        summary += outcomes_.summaryNote;
        if (interrupted) summary += "; interrupted, no further file was started";
        console_.note(summary);
    }
    if (!outcomes_.tallyNames.empty() && outcomes_.summary) {
        std::string line = outcomes_.tallyTitle + ":";
        const char* separator = " ";
        for (std::size_t i = 0; i < tallies_.size(); ++i) {
            if (tallies_[i] == 0) continue;
            line += fmt::format("{}{} {}", separator, tallies_[i], outcomes_.tallyNames[i]);
            separator = ", ";
        }
        console_.note(line + (*separator == ' ' ? " none" : ""));
    }
    if (interrupt == Interrupt::kInterrupt) return kExitInterrupted;
    if (interrupt == Interrupt::kTerminate) return kExitTerminated;
    for (std::size_t outcome = 0; outcome < outcomes_.words.size(); ++outcome)
        if (counts_[outcome] > 0 && outcomes_.words[outcome].failsTheRun) return kExitFileFailed;
    return kExitSuccess;
}

}  // namespace tool
