// The tool's error messages for files it cannot read. The library reports
// only a status; the reasons come from the system and from the header
// record GetHeader fills even when it refuses the file.
#include "file_problems.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tool {
namespace {

// The version word of a BigTIFF file; its low byte is what GetHeader reports.
constexpr std::int32_t kBigTiffVersion = 43;

std::string cannotOpen(int error) { return std::string("cannot open: ") + std::strerror(error); }

bool byteOrderIs(const TiffHeaderInfo& header, char mark) {
    return header.byteOrder[0] == mark && header.byteOrder[1] == mark;
}

}  // namespace

RegularFile checkRegularFile(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return {cannotOpen(errno), 0};
    if (S_ISDIR(status.st_mode)) return {"is a directory", 0};
    if (!S_ISREG(status.st_mode)) return {"is not a regular file", 0};
    return {"", static_cast<std::uint64_t>(status.st_size)};
}

std::string whyNotOpened(const std::string& path) {
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return file.problem;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return cannotOpen(errno);
    close(fd);
    return "cannot open";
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
