// `taglens fix` on one file: the StripByteCounts repair and what it came
// to. The file is measured, its strip entries read with GetTag before and
// after FixStripByteCounts, and the outcome taken from the difference; a
// dry run does all of it on a temporary copy, so it reports what a real
// run would do and the file itself is never opened for writing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/file_result.h"

namespace tool {

struct FixReport {
    Outcome outcome = Outcome::kFailed;
    std::string reason;  // why nothing was repaired; empty after a repair
    // The single StripByteCounts value before and after, when the repair
    // applies to the file.
    std::optional<std::uint32_t> before;
    std::optional<std::uint32_t> after;
};

FixReport fixFile(const std::string& path, bool dryRun);

}  // namespace tool
