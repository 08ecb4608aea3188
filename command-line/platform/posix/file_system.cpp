// Files on POSIX: stat and open, with strerror's words for the reasons.
// Paths are bytes here, passed to the library as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/posix/error_text.h"

namespace tool {
namespace {

// O_NONBLOCK: opening a FIFO for reading would wait for a writer.
std::string whyNotOpenedWith(const std::string& path, int flags, const char* what) {
    int fd = open(path.c_str(), flags | O_NONBLOCK);
    if (fd < 0) return std::string(what) + ": " + errorText(errno);
    close(fd);
    return "";
}

}  // namespace

RegularFile checkRegularFile(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return {"cannot open: " + errorText(errno)};
    if (S_ISDIR(status.st_mode)) return {"is a directory"};
    if (!S_ISREG(status.st_mode)) return {"is not a regular file"};
    return {"", static_cast<std::uint64_t>(status.st_size),
            std::int64_t{status.st_mtim.tv_sec} * kNanosecondsPerSecond + status.st_mtim.tv_nsec};
}

std::string whyNotReadable(const std::string& path) { return whyNotOpenedWith(path, O_RDONLY, "cannot open"); }

std::string whyNotWritable(const std::string& path) {
    return whyNotOpenedWith(path, O_RDWR, "cannot open for update");
}

LibraryPath libraryPath(const std::string& path) { return {path, ""}; }

std::string pathFromList(std::string line, bool) { return line; }

}  // namespace tool
