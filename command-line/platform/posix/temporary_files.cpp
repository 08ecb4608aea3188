// Temporary files on POSIX. The spool's file is std::tmpfile's, which has
// no name from the start. Temporary copies are made
// with mkstemp so that two runs never share one, and copied through the
// held file. Each process keeps its copies in a directory of its own
// (mkdtemp, removed at exit): worker processes making and removing
// thousands of files in one shared directory wait on each other in the
// file system, 2.7 times slower here.
#include "platform/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tool {
namespace {

constexpr std::size_t kCopyBlockSize = 1 << 16;

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Copies all of `from` to `to`; empty on success, else what failed.
std::string copyAll(HeldFile& from, int to) {
    std::vector<std::uint8_t> block(kCopyBlockSize);
    for (std::uint64_t offset = 0;;) {
        std::size_t got = 0;
        if (!from.readAt(offset, block.size(), block.data(), got)) return systemError("cannot read");
        if (got == 0) return "";
        offset += got;
        for (std::size_t done = 0; done < got;) {
            ssize_t put = write(to, block.data() + done, got - done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return systemError("cannot write the temporary copy");
            done += static_cast<std::size_t>(put);
        }
    }
}

class CopyDirectory {
public:
    ~CopyDirectory() {
        if (!own_.empty()) rmdir(own_.c_str());
    }
    // The process's own directory, or the temporary directory itself when
    // it cannot be made.
    std::filesystem::path path() {
        if (!made_) make();
        return own_.empty() ? shared_ : std::filesystem::path(own_);
    }

private:
    void make() {
        made_ = true;
        std::error_code noTempDir;
        shared_ = std::filesystem::temp_directory_path(noTempDir);
        if (noTempDir) shared_ = "/tmp";
        std::string pattern = (shared_ / "taglens-copy-XXXXXX").string();
        if (mkdtemp(pattern.data())) own_ = pattern;
    }

    bool made_ = false;
    std::filesystem::path shared_;
    std::string own_;
};

CopyDirectory copyDirectory;

}  // namespace

std::FILE* openSpoolFile() { return std::tmpfile(); }

TemporaryCopy::TemporaryCopy(HeldFile& original) {
    std::string pattern = (copyDirectory.path() / "copy-XXXXXX").string();
    int to = mkstemp(pattern.data());
    if (to < 0) {
        error_ = systemError("cannot make a temporary copy");
        return;
    }
    path_ = pattern;
    error_ = copyAll(original, to);
    struct stat copied;
    if (error_.empty() && fstat(to, &copied) == 0) size_ = static_cast<std::uint64_t>(copied.st_size);
    if (close(to) != 0 && error_.empty()) error_ = systemError("cannot write the temporary copy");
}

TemporaryCopy::~TemporaryCopy() {
    if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace tool
