// What one file of a batch came to: the outcome that the summary counts,
// the text for stdout, and the message for stderr. A worker process sends
// exactly this back for each path, so a batch prints the same whether the
// files were done here or in workers. An outcome is a number into the
// command's table of outcomes (BatchCommand::outcomes); the batch knows
// only its own, 0: the file failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/output_spool.h"

namespace tool {

using OutcomeIndex = std::uint8_t;
constexpr OutcomeIndex kOutcomeFailed = 0;  // the file could not be read or done; the run exits 1
constexpr std::size_t kMostOutcomes = 16;   // the longest table of outcomes a batch counts
constexpr std::size_t kMostTallies = 255;   // the most counts a result carries

struct FileResult {
    OutcomeIndex outcome = kOutcomeFailed;
    std::string out;    // this file's stdout text, complete with its line ends
    std::string error;  // "MESSAGE" for "taglens: FILE: MESSAGE" on stderr; empty for none
    // When set, the start of the stdout text, too long to hold; `out` is its rest.
    std::shared_ptr<SpilledText> spilledOut = nullptr;
    // Counts the batch adds up over the files and the summary names
    // (BatchOutcomes::tallyNames): check's findings of each code.
    std::vector<std::uint32_t> tallies = {};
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
