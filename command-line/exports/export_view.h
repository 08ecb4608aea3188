// What the exports say about a file in one open: the header, the number of
// distinct IFDs in its chain, and the entries of its first IFD. `check`
// takes the chain from it and the repair prediction the first IFD.
#pragma once

#include <cstdint>
#include <string>

#include "exports/listing.h"

namespace tool {

enum class ExportState {
    kRead,           // header accepted; the count and the first IFD were read
    kNotOpened,      // OpenTIFF failed; `error` says why
    kNotTiff,        // no TIFF at all; `error` says so
    kHeaderRefused,  // big-endian or BigTIFF; `error` says which
    kReadFailed,     // a read failed after the header; `error` says where
};

struct ExportView {
    ExportState state = ExportState::kNotOpened;
    std::string error;
    std::int32_t ifdCount = 0;  // GetIFDCount: distinct IFDs, loops cut
    Listing firstIfd;           // the header and, when asked for, IFD 1
};

// With `firstIfdEntries`, GetTag reads every entry of the first IFD into
// `firstIfd`; without, only the header and the count are asked for.
ExportView readExportView(const std::string& path, bool firstIfdEntries = true);

}  // namespace tool
