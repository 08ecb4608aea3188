// Every command's outcomes for a file, in one table: the word JSON gives
// it ("verdict" of check, "outcome" of fix), the words the summary counts
// it under, and whether it makes the run exit 1. A file that cannot be
// read, one that is no TIFF and a TIFF the tool does not read end the same
// in every command (and `map` exits 1 for each); the manual's table of
// outcomes is this one.
#pragma once

#include <string>
#include <string_view>

#include "batch/batch_output.h"
#include "check/check_file.h"
#include "repair/repair.h"

namespace tool {

enum class FileOutcome : OutcomeIndex {
    kFailed = kOutcomeFailed,  // every command: the file cannot be read
    kNotTiff,                  // every command: the file is no TIFF at all
    kUnsupported,              // every command: a TIFF the tool does not read
    kDone,                     // list, size
    kWellFormed,               // check
    kWarnings,
    kErrors,
    kInterrupted,  // check: stopped before the end of the file, so no verdict on it
    kRepaired,     // fix
    kNothingToRepair,
    kSkipped,
};

// "failed", "not a TIFF", "unsupported", "done", "well-formed", ...
std::string_view outcomeWord(FileOutcome outcome);

// The outcomes as a batch counts them for each command. With `strict`,
// check's warnings fail the run too.
BatchOutcomes readOutcomes();  // list, size
BatchOutcomes checkOutcomes(bool strict);
BatchOutcomes fixOutcomes(bool dryRun);

// A file list or size could not read: not a TIFF, unsupported, or failed,
// by the reason it gave.
FileOutcome readFailure(const std::string& reason);
FileOutcome checkOutcome(CheckVerdict verdict);
// The repair's report: a file skipped as no TIFF, or one it does not read, is that.
FileOutcome fixOutcome(const FixReport& report);

inline OutcomeIndex index(FileOutcome outcome) { return static_cast<OutcomeIndex>(outcome); }

}  // namespace tool
