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
// finding the StripByteCounts repair mends as fixable. Work and memory
// stay within `budget` whatever the file claims.
CheckReport checkStructure(ByteSource& source, const ExportView& view, CheckBudget budget = {},
                           CodeSelection selection = {});

// The report of a file the exports refused as no TIFF at all: one
// not-tiff finding that says why (empty, short, or what it starts with).
CheckReport checkNotTiff(ByteSource& source, CodeSelection selection = {});

}  // namespace tool
