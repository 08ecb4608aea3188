// What one file of a batch came to: the outcome that the summary counts,
// the text for stdout, and the message for stderr. A worker process sends
// exactly this back for each path, so a batch prints the same whether the
// files were done here or in workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "batch/output_spool.h"

namespace tool {

enum class Outcome : std::uint8_t {
    kDone,             // list and size: the file was read
    kRepaired,         // fix: StripByteCounts shortened (or would be, in a dry run)
    kNothingToRepair,  // fix: the strip ends within the file, or there is no StripByteCounts
    kSkipped,          // fix: the repair does not apply (e.g. strips stored as arrays)
    kFailed,           // the file could not be read or repaired; the run exits 1
    kWellFormed,       // check: no finding
    kWarnings,         // check: warnings, no error
    kErrors,           // check: at least one error
    kNotChecked,       // check: a file the library does not read (not a TIFF, big-endian, BigTIFF)
};
constexpr std::uint8_t kLastOutcome = static_cast<std::uint8_t>(Outcome::kNotChecked);
constexpr std::size_t kOutcomeCount = kLastOutcome + 1;

struct FileResult {
    Outcome outcome = Outcome::kFailed;
    std::string out;    // this file's stdout text, complete with its line ends
    std::string error;  // "MESSAGE" for "taglens: FILE: MESSAGE" on stderr; empty for none
    // When set, the start of the stdout text, too long to hold; `out` is its rest.
    std::shared_ptr<SpilledText> spilledOut = nullptr;
};

// The message for a text that was spilled and cannot be read back.
constexpr const char* kSpillUnreadable = "cannot read back the output from its temporary file";

// How the results of a batch are put together on stdout.
enum class OutputStyle {
    kLines,      // each file's text as it is (size, fix)
    kBlocks,     // a blank line between files (list)
    kJsonArray,  // one JSON array; each file's text is one element, its lines after the first indented as one
    kJsonLines,  // each file's text is one compact JSON object and a newline
    kCsv,        // a header row, then each file's rows as they are
};

}  // namespace tool
