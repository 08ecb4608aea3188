// Reading a file on POSIX: open with O_RDONLY (and O_NONBLOCK, so that a
// FIFO named by mistake does not wait for a writer), fstat, pread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/read_at.h"
#include "platform/read_only_file.h"

namespace tool {
namespace {

class PosixFile final : public ReadOnlyFile {
public:
    PosixFile(int fd, std::uint64_t length) : fd_(fd), length_(length) {}
    ~PosixFile() override { close(fd_); }
    std::uint64_t length() const override { return length_; }
    bool readAt(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override {
        return readAtOffset(fd_, offset, size, out, arrived);
    }

private:
    int fd_;
    std::uint64_t length_;
};

}  // namespace

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::open(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? "is a directory" : "is not a regular file";
        // No PosixFile owns the descriptor yet, so it is closed here.
        close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(status.st_size));
}

}  // namespace tool
