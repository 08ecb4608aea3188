// The held file on POSIX: a descriptor opened O_RDONLY (O_NONBLOCK, so
// that a FIFO named by mistake does not wait for a writer), fstat for its
// identity, size and time, pread and pwrite. On Linux /proc/self/fd/N names
// the open file itself, whatever now lies at its path: the exports are
// handed that name, and a write opens it again for update. Elsewhere a
// write opens the path and goes ahead only when fstat shows the same
// device and inode as the held descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/held_file.h"
#include "platform/file_system.h"
#include "platform/posix/error_text.h"
#include "platform/posix/read_at.h"

namespace tool {
namespace {

FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The open descriptor's own name, when the system has one for it that
// leads to this very file.
std::string descriptorName(int fd, const FileIdentity& identity) {
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    struct stat status;
    if (stat(name.c_str(), &status) != 0 || identityOf(status) != identity) return "";
    return name;
}

class PosixHeldFile final : public HeldFile {
public:
    PosixHeldFile(int fd, std::string path, const FileIdentity& identity)
        : fd_(fd), path_(std::move(path)), identity_(identity), name_(descriptorName(fd, identity)) {}
    ~PosixHeldFile() override { close(fd_); }

    HeldStatus status() const override {
        struct stat status;
        if (fstat(fd_, &status) != 0) return {"cannot read the file's size: " + errorText(errno), 0, 0, {}};
        return {"", static_cast<std::uint64_t>(status.st_size),
                std::int64_t{status.st_mtim.tv_sec} * kNanosecondsPerSecond + status.st_mtim.tv_nsec,
                identityOf(status)};
    }

    bool readAt(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override {
        return readAtOffset(fd_, offset, size, out, arrived);
    }

    std::string writeAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) override {
        int writer = ::open(name_.empty() ? path_.c_str() : name_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) return "cannot open for update: " + errorText(errno);
        struct stat status;
        std::string problem;
        if (fstat(writer, &status) != 0) {
            problem = "cannot open for update: " + errorText(errno);
        } else if (identityOf(status) != identity_) {
            problem = "the path now leads to another file";
        } else {
            ssize_t put;
            do put = pwrite(writer, bytes, size, static_cast<off_t>(offset));
            while (put < 0 && errno == EINTR);
            if (put < 0) problem = "cannot write: " + errorText(errno);
            else if (static_cast<std::size_t>(put) != size) problem = "cannot write: the write was cut short";
        }
        if (close(writer) != 0 && problem.empty()) problem = "cannot write: " + errorText(errno);
        return problem;
    }

    std::string exportsName() const override { return name_; }

private:
    int fd_;
    std::string path_;
    FileIdentity identity_;
    std::string name_;
};

}  // namespace

bool heldFileKeepsExportsOut() { return false; }

std::unique_ptr<HeldFile> HeldFile::open(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open: " + errorText(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? "is a directory" : "is not a regular file";
        close(fd);
        return nullptr;
    }
    return std::make_unique<PosixHeldFile>(fd, path, identityOf(status));
}

}  // namespace tool
