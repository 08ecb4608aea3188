// What the exports say about a file in one open: the header, the number of
// distinct IFDs in its chain, and the entries of its first IFD. `check`
// takes the chain from it and the repair prediction the first IFD.
//
// The one place that decides who reads a file: the exports read
// little-endian classic TIFF; a file whose header they refuse but which is
// big-endian or BigTIFF is read by the tool itself (tiff/), and its view
// says so (firstIfd.header.readRaw) with the same fields.
#pragma once

#include <cstdint>
#include <string>

#include "exports/listing.h"
#include "tiff/file_byte_source.h"
#include "tiff/file_layout.h"

namespace tool {

enum class ExportState {
    kRead,           // header accepted; the count and the first IFD were read
    kNotOpened,      // OpenTIFF failed; `error` says why
    kNotTiff,        // no TIFF at all; `error` says why
    kHeaderCut,      // a big-endian or BigTIFF header the file ends inside; firstIfd.header has its layout
    kHeaderRefused,  // a BigTIFF header of an offset size or reserved word the tool does not read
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

// The view of a file the tool reads itself, from its bytes in `source`
// and its `header` (a TIFF of another byte order or width than the
// exports read); the same as readExportView gives for its path.
ExportView viewOfOwnReading(ByteSource& source, const FileHeader& header, bool firstIfdEntries = true);

// After the exports refused the header of `path` in the words
// `refusal` (and closed the file: Windows shares it with no second
// reader): the file opened for the tool's own reading when it is a TIFF of
// another byte order or width (`source` set, `header` read); else `error`
// says why it is read by neither: a header that is TIFF's in part (a
// BigTIFF header with a bad offset size, one cut short), or, for a file
// that is no TIFF, what its first bytes are.
struct OwnReading {
    std::unique_ptr<FileByteSource> source;
    FileHeader header;
    std::string error;
};
OwnReading readItself(const std::string& path, const std::string& refusal);

}  // namespace tool
