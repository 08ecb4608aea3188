// A batch's results on stdout and stderr, in input order, each printed as
// soon as it arrives: separators of the output style, error lines, and at
// the end the summary line. Holds nothing of files already printed, so its
// memory stays flat however many files there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/console.h"
#include "batch/file_result.h"
#include "platform/interrupts.h"

namespace tool {

// One outcome of a command's table: the words its summary counts files
// under ("N well-formed"), whether a file of it makes the run exit 1, and
// whether the summary names it when no file had it.
struct OutcomeWords {
    std::string summary;
    bool failsTheRun = false;
    bool countedWhenNone = true;
};

// A command's outcomes, numbered as FileResult::outcome numbers them (0 is
// failed), and the order the summary counts them in.
struct BatchOutcomes {
    std::vector<OutcomeWords> words = {{"failed", true, true}};
    std::vector<OutcomeIndex> summaryOrder = {kOutcomeFailed};
    std::string summaryNote;  // after the counts, e.g. " (dry run: no file was changed)"
    bool summary = true;      // false: no summary line (--no-summary)
};

class BatchOutput {
public:
    // `csvHeader`: for OutputStyle::kCsv, the header row (with its line
    // end), printed once before any file's rows, and also for no file.
    BatchOutput(Console& console, OutputStyle style, BatchOutcomes outcomes = {}, std::string csvHeader = "");

    void add(const std::string& path, const FileResult& result);
    // Closes the output (a JSON array's bracket), prints the summary when
    // there was more than one file or the run was interrupted (or says
    // that there was none), and returns the exit status: an interrupt's,
    // else 1 when a file failed, else 0.
    int finish(Interrupt interrupt = Interrupt::kNone);

private:
    Console& console_;
    OutputStyle style_;
    BatchOutcomes outcomes_;
    std::string csvHeader_;
    void startOutput();  // the CSV header row, once
    std::size_t files_ = 0;
    std::size_t printed_ = 0;  // results that put text on stdout
    bool started_ = false;
    std::array<std::size_t, kMostOutcomes> counts_{};  // files of each outcome
};

}  // namespace tool
