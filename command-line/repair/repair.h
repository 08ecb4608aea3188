// `taglens fix` on one file: the StripByteCounts repair and what it came
// to. The outcome is decided before anything is opened for writing, from
// the repair prediction (repair/repair_prediction.h): only a file the
// repair would change is opened for update. A dry run reports the
// prediction and opens nothing for writing. A file modified less than the
// settle time ago may still be being written and is left alone; a file
// whose size or modification time moves while it is repaired fails. While
// another program reading the file keeps the library from reading it (but
// not from updating it), the file is judged from a temporary copy.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "repair/fix_outcome.h"

namespace tool {

struct FixReport {
    Outcome outcome = Outcome::kFailed;
    std::string reason;  // why nothing was repaired; empty after a repair
    // The single StripByteCounts value before and after, when the repair
    // applies to the file.
    std::optional<std::uint32_t> before;
    std::optional<std::uint32_t> after;
};

// The settle time when none is asked for: long enough for a copy into a
// watched folder to have finished, short enough for a nightly run.
constexpr std::uint32_t kDefaultMinAgeSeconds = 60;

struct FixSettings {
    bool dryRun = false;
    // A file modified less than this long ago is skipped; 0 repairs it.
    std::uint32_t minAgeSeconds = kDefaultMinAgeSeconds;
};

// The points of a real repair at which a test may change the file, as a
// program writing it at the same time would: after the decision and before
// the write, and after the write before the file is looked at again.
enum class RepairStep { kBeforeWrite, kAfterWrite };
using RepairStepHook = std::function<void(RepairStep)>;

FixReport fixFile(const std::string& path, const FixSettings& settings, const RepairStepHook& hook = {});

}  // namespace tool
