// A batch's results on stdout and stderr, in input order, each printed as
// soon as it arrives: separators of the output style, error lines, and at
// the end the summary line. Holds nothing of files already printed, so its
// memory stays flat however many files there are.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "batch/console.h"
#include "batch/file_result.h"

namespace tool {

enum class SummaryWords {
    kRead,          // "N done, N failed"
    kRepair,        // "N repaired, N nothing to repair, N skipped, N failed"
    kRepairDryRun,  // the same, marked as a dry run
    kNone,          // no summary line (--no-summary)
};

class BatchOutput {
public:
    // `csvHeader`: for OutputStyle::kCsv, the header row (with its line
    // end), printed once before any file's rows, and also for no file.
    BatchOutput(Console& console, OutputStyle style, SummaryWords words, std::string csvHeader = "");

    void add(const std::string& path, const FileResult& result);
    // Closes the output (a JSON array's bracket), prints the summary when
    // there was more than one file (or says that there was none), and
    // returns the exit status.
    int finish();

private:
    Console& console_;
    OutputStyle style_;
    SummaryWords words_;
    std::string csvHeader_;
    void startOutput();  // the CSV header row, once
    std::size_t files_ = 0;
    std::size_t printed_ = 0;  // results that put text on stdout
    bool started_ = false;
    std::array<std::size_t, kOutcomeCount> counts_{};  // files of each outcome
};

}  // namespace tool
