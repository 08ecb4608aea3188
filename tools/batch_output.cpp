// Putting the files' texts together. A JSON array is written piece by piece
// in the very layout a whole-document dump gives: "[", each element
// indented one level, "," between them, "]"; "[]" when empty.
#include "batch_output.h"

#include <fmt/core.h>

#include "commands.h"

namespace tool {
namespace {

constexpr std::string_view kElementIndent = "  ";

// Puts the indent before the first line and after every newline, so "{\n}" becomes "  {\n  }". The
// text should not end in a newline, or a bare indent would follow it.
std::string indented(const std::string& text) {
    std::string result(kElementIndent);
    for (char c : text) {
        result.push_back(c);
        if (c == '\n') result.append(kElementIndent);
    }
    return result;
}

}  // namespace

BatchOutput::BatchOutput(Console& console, OutputStyle style, SummaryWords words)
    : console_(console), style_(style), words_(words) {}

void BatchOutput::add(const std::string& path, const FileResult& result) {
    ++files_;
    // The outcome is the index of its counter; at() throws on a value outside the table instead of
    // writing past it.
    ++counts_.at(static_cast<std::size_t>(result.outcome));
    if (!result.error.empty()) console_.error(path, result.error);
    if (!result.out.empty()) {
        switch (style_) {
            case OutputStyle::kLines:
            case OutputStyle::kJsonLines:
                console_.out(result.out);
                break;
            case OutputStyle::kBlocks:
                // printed_ counts only files that had output, so a failed file without any leaves
                // no stray blank line.
                console_.out(printed_ == 0 ? result.out : "\n" + result.out);
                break;
            case OutputStyle::kJsonArray:
                // The separator goes before an element because add cannot know which file is last.
                // Elements a and b, closed by finish, give "[\n  a,\n  b\n]\n".
                console_.out((printed_ == 0 ? "[\n" : ",\n") + indented(result.out));
                break;
        }
        ++printed_;
    }
    // Comes last because console output wipes the progress line: drawn earlier, it would vanish
    // with this file's own text.
    console_.fileDone();
}

// Call once, after the last add: it closes the array, even an empty one. Only failed files change
// the exit status; skipped ones do not.
int BatchOutput::finish() {
    if (style_ == OutputStyle::kJsonArray) console_.out(printed_ == 0 ? "[]\n" : "\n]\n");
    console_.flush();
    auto count = [&](Outcome outcome) { return counts_[static_cast<std::size_t>(outcome)]; };
    const std::size_t failed = count(Outcome::kFailed);
    if (files_ > 1) {
        std::string summary;
        if (words_ == SummaryWords::kRead) {
            summary = fmt::format("{} files: {} done, {} failed", files_, count(Outcome::kDone), failed);
        } else {
            summary = fmt::format("{} files: {} repaired, {} nothing to repair, {} skipped, {} failed", files_,
                                  count(Outcome::kRepaired), count(Outcome::kNothingToRepair),
                                  count(Outcome::kSkipped), failed);
            if (words_ == SummaryWords::kRepairDryRun) summary += " (dry run: no file was changed)";
        }
        console_.note(summary);
    }
    return failed > 0 ? kExitFileFailed : kExitSuccess;
}

}  // namespace tool
