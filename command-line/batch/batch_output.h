// A batch's results on stdout and stderr, in input order, each printed as
// soon as it arrives: separators of the output style, error lines, and at
// the end the summary line. Holds nothing of files already printed, so its
// memory stays flat however many files there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "batch/console.h"
#include "batch/file_result.h"
#include "platform/interrupts.h"

namespace tool {

enum class SummaryWords {
    kRead,          // "N done, N failed"
    kRepair,        // "N repaired, N nothing to repair, N skipped, N failed"
    kRepairDryRun,  // the same, marked as a dry run
    kNone,          // no summary line (--no-summary)
    kCheck,         // "N well-formed, N with warnings, N with errors, N not checked, N failed"
};

// Which outcomes make the run exit 1: a set of outcomes, one bit each.
class FailingOutcomes {
public:
    FailingOutcomes(std::initializer_list<Outcome> outcomes) {
        for (Outcome outcome : outcomes) bits_ |= bit(outcome);
    }
    bool has(Outcome outcome) const { return (bits_ & bit(outcome)) != 0; }

private:
    static std::uint32_t bit(Outcome outcome) { return 1u << static_cast<unsigned>(outcome); }
    std::uint32_t bits_ = 0;
};

class BatchOutput {
public:
    // `csvHeader`: for OutputStyle::kCsv, the header row (with its line
    // end), printed once before any file's rows, and also for no file.
    BatchOutput(Console& console, OutputStyle style, SummaryWords words,
                FailingOutcomes failing = {Outcome::kFailed}, std::string csvHeader = "");

    // The start of the next file's text, as it is made: printed at once,
    // after the separator of the output style; add() then prints the rest.
    void stream(std::string_view text);
    void add(const std::string& path, const FileResult& result);
    // Closes the output (a JSON array's bracket), prints the summary when
    // there was more than one file or the run was interrupted (or says
    // that there was none), and returns the exit status: an interrupt's,
    // else 1 when a file failed, else 0.
    int finish(Interrupt interrupt = Interrupt::kNone);

private:
    Console& console_;
    OutputStyle style_;
    SummaryWords words_;
    FailingOutcomes failing_;
    std::string csvHeader_;
    void startOutput();  // the CSV header row, once
    void startText();    // the separator before a file's text, once a file
    void writePiece(std::string_view text);
    bool inText_ = false;  // the current file's text has begun
    std::size_t files_ = 0;
    std::size_t printed_ = 0;  // results that put text on stdout
    bool started_ = false;
    std::array<std::size_t, kOutcomeCount> counts_{};  // files of each outcome
};

}  // namespace tool
