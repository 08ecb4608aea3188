// What one file of a batch came to: the outcome that the summary counts,
// the text for stdout, and the message for stderr. A worker process sends
// exactly this back for each path, so a batch prints the same whether the
// files were done here or in workers.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

enum class Outcome : std::uint8_t {
    kDone,             // list and size: the file was read
    kRepaired,         // fix: StripByteCounts shortened (or would be, in a dry run)
    kNothingToRepair,  // fix: the strip ends within the file, or there is no StripByteCounts
    kSkipped,          // fix: the repair does not apply (e.g. strips stored as arrays)
    kFailed,           // the file could not be read or repaired; the run exits 1
};
constexpr std::uint8_t kLastOutcome = static_cast<std::uint8_t>(Outcome::kFailed);

struct FileResult {
    Outcome outcome = Outcome::kFailed;
    std::string out;    // this file's stdout text, complete with its line ends
    std::string error;  // "MESSAGE" for "taglens: FILE: MESSAGE" on stderr; empty for none
};

// How the results of a batch are put together on stdout.
enum class OutputStyle {
    kLines,      // each file's text as it is (size, fix)
    kBlocks,     // a blank line between files (list)
    kJsonArray,  // one JSON array; each file's text is one element
    kJsonLines,  // each file's text is one compact JSON object and a newline
};

}  // namespace tool
