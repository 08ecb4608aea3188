// Whole files on POSIX: open with O_CREAT | O_TRUNC, write until done,
// and a close that can fail is a failed write; the same file is the same
// device and inode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/page_file.h"

namespace tool {

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::string("cannot write: ") + std::strerror(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            std::string reason = std::strerror(wrote < 0 ? errno : EIO);
            ::close(fd);
            return "cannot write: " + reason;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::close(fd) != 0) return std::string("cannot write: ") + std::strerror(errno);
    return "";
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace tool
