// `taglens check` on one file: the header, the IFD chain the exports
// count, every entry of every IFD read raw, the image data each image
// describes, and the EXIF, GPS, Interoperability and SubIFDs directories,
// all by the same rules; then the overlaps among everything it placed.
#pragma once

#include "tiff/byte_source.h"
#include "check/check_context.h"
#include "check/check_report.h"
#include "exports/export_view.h"
#include "repair/repair_prediction.h"

namespace tool {

// Checks the file whose bytes `source` gives and whose header and chain
// `view` holds (state kRead; the first IFD's entries are not needed). The
// repair prediction, made from the first IFD as read here, marks the
// finding the StripByteCounts repair mends as fixable, and ends the
// repaired strip at the first structure placed after its offset. Work and memory
// stay within `budget` whatever the file claims.
CheckReport checkStructure(ByteSource& source, const ExportView& view, CheckBudget budget = {});

// Where the structures a check placed start, for the repair to end its
// strip before the first after the strip's offset (and so make no
// overlap this check would find); none when the check stopped at a limit.
StructureStarts structureStarts(const CheckReport& report);

// The structures of the file a check of it places: what `fix` hands the
// repair (repair/repair.h), so that check finds no overlap a repair made.
StructureStarts placeStructures(ByteSource& source, const ExportView& view);

}  // namespace tool
