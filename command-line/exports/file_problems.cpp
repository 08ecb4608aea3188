// The tool's error messages for files it cannot read. The library reports
// only a status; the reasons come from the system and from the header
// record GetHeader fills even when it refuses the file.
#include "exports/file_problems.h"

#include "platform/file_system.h"

namespace tool {
namespace {

// The version word of a BigTIFF file; its low byte is what GetHeader reports.
constexpr std::int32_t kBigTiffVersion = 43;

bool byteOrderIs(const TiffHeaderInfo& header, char mark) {
    return header.byteOrder[0] == mark && header.byteOrder[1] == mark;
}

}  // namespace

std::string whyNotOpened(const std::string& path) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return name.problem;
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return file.problem;
    std::string notReadable = whyNotReadable(path);
    return notReadable.empty() ? "cannot open" : notReadable;
}

std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo& header) {
    // A big-endian file's version bytes are 00 2A, so its low byte reads 0
    // and GetHeader says "not a TIFF": the "MM" mark tells them apart.
    if (status == ResultWrongByteOrder || (status == ResultNotTiff && byteOrderIs(header, 'M')))
        return "big-endian TIFF files are not supported";
    if (status == ResultNotTiff && byteOrderIs(header, 'I') && header.version == kBigTiffVersion)
        return "BigTIFF files are not supported";
    if (status == ResultNotTiff) return "not a TIFF file";
    return "cannot read the header";
}

}  // namespace tool
