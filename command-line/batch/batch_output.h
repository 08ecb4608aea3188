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

namespace tool {

enum class SummaryWords {
    kRead,          // "N done, N failed"
    kRepair,        // "N repaired, N nothing to repair, N skipped, N failed"
    kRepairDryRun,  // the same, marked as a dry run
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
    BatchOutput(Console& console, OutputStyle style, SummaryWords words,
                FailingOutcomes failing = {Outcome::kFailed});

    void add(const std::string& path, const FileResult& result);
    // Closes the output (a JSON array's bracket), prints the summary when
    // there was more than one file, and returns the exit status.
    int finish();

private:
    Console& console_;
    OutputStyle style_;
    SummaryWords words_;
    FailingOutcomes failing_;
    std::size_t files_ = 0;
    std::size_t printed_ = 0;  // results that put text on stdout
    std::array<std::size_t, kOutcomeCount> counts_{};  // files of each outcome
};

}  // namespace tool
