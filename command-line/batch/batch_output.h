// A batch's results on stdout and stderr, in input order, each printed as
// soon as it arrives: separators of the output style, error lines, and at
// the end the summary line. Holds nothing of files already printed, so its
// memory stays flat however many files there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // The names of the tallies the results carry, for a second summary
    // line "TALLYTITLE: N NAME, ..." (its nonzero ones), printed for one
    // file too; none: no such line.
    std::vector<std::string> tallyNames;
    std::string tallyTitle;
    // With JSON output, the text of one last element (an object) from the
    // run's totals; none: no such element.
    std::function<std::string(const struct BatchTotals&)> summaryRecord;
};

// What a whole run came to, for BatchOutcomes::summaryRecord.
struct BatchTotals {
    std::size_t files = 0;
    std::array<std::size_t, kMostOutcomes> outcomes{};  // files of each outcome
    std::vector<std::uint64_t> tallies;                  // by BatchOutcomes::tallyNames
};

class BatchOutput {
public:
    // `csvHeader`: for OutputStyle::kCsv, the header row (with its line
    // end), printed once before any file's rows, and also for no file.
    BatchOutput(Console& console, OutputStyle style, BatchOutcomes outcomes = {}, std::string csvHeader = "");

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
    BatchOutcomes outcomes_;
    std::string csvHeader_;
    void startOutput();  // the CSV header row, once
    void startText();    // the separator before a file's text, once a file
    void writePiece(std::string_view text);
    bool inText_ = false;  // the current file's text has begun
    std::size_t files_ = 0;
    std::size_t printed_ = 0;  // results that put text on stdout
    bool started_ = false;
    std::array<std::size_t, kMostOutcomes> counts_{};  // files of each outcome
    std::vector<std::uint64_t> tallies_;               // by outcomes_.tallyNames
    void writeElement(const std::string& text);       // one more element of the JSON output
};

}  // namespace tool
