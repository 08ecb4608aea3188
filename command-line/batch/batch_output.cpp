// Putting the files' texts together. A JSON array is written piece by piece
// in the very layout a whole-document dump gives: "[", each element
// indented one level, "," between them, "]"; "[]" when empty.
#include "batch/batch_output.h"

#include <fmt/core.h>

#include <functional>

#include "batch/exit_status.h"

namespace tool {
namespace {

constexpr std::string_view kElementIndent = "  ";

// Each line after the first indented, written as it goes rather than
// copied whole: a file's text can be hundreds of megabytes.
void writeIndented(Console& console, std::string_view text) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            console.out(text);
            return;
        }
        console.out(text.substr(0, end + 1));
        console.out(kElementIndent);
        text.remove_prefix(end + 1);
    }
}

// Writes the text of `result`, its spilled start first; false when that
// start cannot be read back.
bool writeText(const FileResult& result, const std::function<void(std::string_view)>& write) {
    if (result.spilledOut && !result.spilledOut->read(write)) return false;
    write(result.out);
    return true;
}

}  // namespace

BatchOutput::BatchOutput(Console& console, OutputStyle style, SummaryWords words, FailingOutcomes failing)
    : console_(console), style_(style), words_(words), failing_(failing) {}

void BatchOutput::add(const std::string& path, const FileResult& result) {
    ++files_;
    Outcome outcome = result.outcome;
    if (!result.error.empty()) console_.error(path, result.error);
    if (!result.out.empty() || result.spilledOut) {
        std::function<void(std::string_view)> write = [this](std::string_view text) { console_.out(text); };
        switch (style_) {
            case OutputStyle::kLines:
            case OutputStyle::kJsonLines:
                break;
            case OutputStyle::kBlocks:
                if (printed_ != 0) console_.out("\n");
                break;
            case OutputStyle::kJsonArray:
                console_.out(printed_ == 0 ? "[\n" : ",\n");
                console_.out(kElementIndent);
                write = [this](std::string_view text) { writeIndented(console_, text); };
                break;
        }
        if (!writeText(result, write)) {
            // Only a part of the text is out; the file fails as a whole.
            console_.error(path, kSpillUnreadable);
            outcome = Outcome::kFailed;
        }
        ++printed_;
    }
    ++counts_.at(static_cast<std::size_t>(outcome));
    console_.fileDone();
}

int BatchOutput::finish() {
    if (style_ == OutputStyle::kJsonArray) console_.out(printed_ == 0 ? "[]\n" : "\n]\n");
    console_.flush();
    auto count = [&](Outcome outcome) { return counts_[static_cast<std::size_t>(outcome)]; };
    const std::size_t failed = count(Outcome::kFailed);
    if (files_ > 1) {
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
        console_.note(summary);
    }
    for (std::size_t outcome = 0; outcome < kOutcomeCount; ++outcome)
        if (counts_[outcome] > 0 && failing_.has(static_cast<Outcome>(outcome))) return kExitFileFailed;
    return kExitSuccess;
}

}  // namespace tool
