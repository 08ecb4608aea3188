// What the repair came to for one file, as FixReport says it: the fix
// command's words for it are in output/outcome_words.h.
#pragma once

#include <cstdint>

namespace tool {

enum class Outcome : std::uint8_t {
    kFailed,           // the file could not be read or repaired
    kRepaired,         // StripByteCounts shortened (or would be, in a dry run)
    kNothingToRepair,  // the strip ends within the file, or there is no StripByteCounts
    kSkipped,          // the repair does not apply (e.g. strips stored as arrays), or the file is no TIFF it reads
};

// Why a file that Ctrl-C or SIGTERM reached before its write is skipped.
constexpr const char* kInterruptedBeforeTheWrite = "interrupted before the write: nothing was written";

}  // namespace tool
