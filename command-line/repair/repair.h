// `taglens fix` on one file: the StripByteCounts repair and what it came
// to. The file is held open from the first look to the read back of the
// write (platform/held_file.h), so that the file judged, the file measured
// again and the file written are one, whatever is swapped under its name.
// The outcome is decided before anything is opened for writing, from the
// repair prediction (repair/repair_prediction.h) and the structures a
// check places in the file: the repaired strip ends at the first of them
// after its offset, or at the end of the file. A dry run reports the
// prediction and writes nothing. A file modified less than the settle
// time ago may still be being written and is left alone; a file whose
// size or modification time moves while it is repaired fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "batch/file_result.h"
#include "exports/export_view.h"
#include "repair/field_write.h"
#include "repair/repair_prediction.h"
#include "tiff/byte_source.h"

namespace tool {

struct FixReport {
    Outcome outcome = Outcome::kFailed;
    std::string reason;  // why nothing was repaired; empty after a repair
    // The single StripByteCounts value before and after, when the repair
    // applies to the file.
    std::optional<std::uint64_t> before;
    std::optional<std::uint64_t> after;
    std::optional<FieldWrite> written;  // after a real repair
};

// The settle time when none is asked for: long enough for a copy into a
// watched folder to have finished, short enough for a nightly run.
constexpr std::uint32_t kDefaultMinAgeSeconds = 60;

// Where the structures of the file `source` holds start, as a check of it
// places them (`view`: what the exports say of the same file).
using PlaceStructures = std::function<StructureStarts(ByteSource& source, const ExportView& view)>;

struct FixSettings {
    bool dryRun = false;
    // A file modified less than this long ago is skipped; 0 repairs it.
    std::uint32_t minAgeSeconds = kDefaultMinAgeSeconds;
    // Needed for any repair: without it a file that needs one fails.
    PlaceStructures placeStructures;
};

// The points of a real repair at which a test may change the file, as a
// program writing it at the same time would: after the decision and before
// the write, and after the write before the file is looked at again.
enum class RepairStep { kBeforeWrite, kAfterWrite };
using RepairStepHook = std::function<void(RepairStep)>;

FixReport fixFile(const std::string& path, const FixSettings& settings, const RepairStepHook& hook = {});

}  // namespace tool
