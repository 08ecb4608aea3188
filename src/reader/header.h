// The TIFF header: byte order, version and the first IFD.
#pragma once

#include "taglens.h"

namespace taglens {

// Reads and checks the header of the open file into `out` and sets
// firstIfdOffset and currentEntryCount of the state. Returns ResultOk,
// ResultNotTiff or ResultWrongByteOrder. When accepted, the position is at
// the first entry of the first IFD.
int32_t readHeader(TiffHeaderInfo& out);

}  // namespace taglens
