// Whether the repair would change a file, would leave it as it is
// (nothing to repair), or would refuse, worked out beforehand through the
// exports and the file's length by the rule FixStripByteCounts applies,
// and where the repaired strip ends: at the end of the file, as the
// library would write it, or before the first structure that follows the
// strip (endAtNextStructure). So a command opens a file for writing only
// when the repair will write, and `check` says which of its findings the
// repair mends, with the number the repair writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exports/export_view.h"
#include "tiff/raw_entries.h"
#include "repair/strip_entries.h"

namespace tool {

enum class RepairVerdict {
    kWouldRepair,      // the library writes the four bytes and returns 298
    kNothingToRepair,  // the library writes nothing and returns 298
    kCannotRepair,     // the library writes nothing and returns 299
};

// Why the repair cannot be made, for a command to choose its outcome.
enum class CannotRepairBecause {
    kNotApplicable,  // the rule refuses this file (the reason says which part)
    kUnsupported,    // not a TIFF the tool reads
    kUnreadable,     // the file could not be opened or read
};

struct RepairPrediction {
    RepairVerdict verdict = RepairVerdict::kCannotRepair;
    CannotRepairBecause because = CannotRepairBecause::kNotApplicable;
    std::string reason;  // why nothing would change; empty for kWouldRepair
    // The single strip's values, when the repair applies to the file.
    std::optional<std::uint64_t> stripOffset;
    std::optional<std::uint64_t> byteCount;
    std::optional<std::uint64_t> repairedByteCount;  // what the repair writes
    // Where the repaired strip ends: the end of the file, or the start of
    // the first structure after the strip's offset (endAtNextStructure).
    std::optional<std::uint64_t> repairedEnd;
    bool endsAtAStructure = false;
};

// Where a file's structures start (header, IFDs, values outside their
// entries, image data), as a check places them; none when the check
// stopped at one of its limits before it had placed them all.
using StructureStarts = std::optional<std::vector<std::uint64_t>>;

// Ends the strip of a predicted repair where the first structure that
// starts after the strip's offset starts, when that lies before the end of
// the file, so that the repaired strip swallows no IFD or value behind it.
// Without the starts the repair is refused: where the strip must end is
// not known.
void endAtNextStructure(RepairPrediction& prediction, const StructureStarts& starts);

// The prediction from the first IFD's strip entries, as GetTag reports
// them, and the length the repair would be given.
RepairPrediction predictRepair(const StripEntries& strips, std::uint64_t fileLength);

// The first IFD's strip entries as GetTag would report them, from its raw
// entries: a type outside BYTE to RATIONAL with count 0, a single value as
// the signed decimal of its whole value field. An entry cut by the end of
// the file counts with its missing bytes 0, as the library reads it.
StripEntries stripEntriesOf(const RawIfd& firstIfd);

// The prediction from what the exports said about the file (with the
// first IFD's entries).
RepairPrediction predictRepair(const ExportView& view, std::uint64_t fileLength);

// The prediction from the exports' header and count and the first IFD
// read raw: what `check` uses, since GetTag would render the text of every
// entry of the first IFD.
RepairPrediction predictRepair(const ExportView& view, const RawIfd& firstIfd, std::uint64_t fileLength);

// The prediction for a file of `fileLength` bytes, reading its first IFD
// through the exports.
RepairPrediction predictRepairOfFile(const std::string& path, std::uint64_t fileLength);

}  // namespace tool
