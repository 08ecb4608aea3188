// The tool's error messages for files it cannot read. The library reports
// only a status; the reasons come from the system.
#include "exports/file_problems.h"

#include "platform/file_system.h"

namespace tool {

std::string whyNotOpened(const std::string& path) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return name.problem;
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return file.problem;
    std::string notReadable = whyNotReadable(path);
    return notReadable.empty() ? "cannot open" : notReadable;
}

std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo&) {
    // Big-endian and BigTIFF headers, which GetHeader refuses too, are read
    // by the tool itself (exports/export_view.h): what is left is no TIFF.
    if (status == ResultNotTiff || status == ResultWrongByteOrder) return "not a TIFF file";
    return "cannot read the header";
}

}  // namespace tool
