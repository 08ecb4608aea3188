// Temporary copies for `fix --dry-run`, made with mkstemp so that two runs
// never share one, and copied through file descriptors.
#include "temporary_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace tool {
namespace {

constexpr std::size_t kCopyBlockSize = 1 << 16;

// Reads errno, so it has to run straight after the failed call, before another call can change it.
std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Copies all of `from` to `to`; empty on success, else what failed.
std::string copyAll(int from, int to) {
    std::vector<char> block(kCopyBlockSize);
    for (;;) {
        ssize_t got = read(from, block.data(), block.size());
        // A signal that arrives before any data was read is no failure: the read is simply
        // repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return systemError("cannot read");
        if (got == 0) return "";
        // write may take fewer bytes than asked. If it takes 40000 of 65536, the next round starts
        // at byte 40000 and asks for the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(to, block.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return systemError("cannot write the temporary copy");
            done += put;
        }
    }
}

}  // namespace

TemporaryCopy::TemporaryCopy(const std::string& original) {
    std::error_code noTempDir;
    std::filesystem::path dir = std::filesystem::temp_directory_path(noTempDir);
    // temp_directory_path reports an error when, for example, TMPDIR names something that is not a
    // directory.
    if (noTempDir) dir = "/tmp";
    std::string pattern = (dir / "taglens-dry-run-XXXXXX").string();
    // mkstemp creates the file and writes the chosen name over the X's in `pattern`, so it needs
    // the writable buffer.
    int to = mkstemp(pattern.data());
    if (to < 0) {
        error_ = systemError("cannot make a temporary copy");
        return;
    }
    // Set only once the file exists and before anything is copied, so that the destructor also
    // removes the partial file of a failed copy.
    path_ = pattern;
    int from = open(original.c_str(), O_RDONLY);
    if (from < 0) {
        error_ = systemError("cannot open");
    } else {
        error_ = copyAll(from, to);
        close(from);
    }
    struct stat copied;
    if (error_.empty() && fstat(to, &copied) == 0) size_ = static_cast<std::uint64_t>(copied.st_size);
    // close can report a write error that was held back until now. It is the first operand, so the
    // descriptor is closed in every case, and an earlier error is kept over this one.
    if (close(to) != 0 && error_.empty()) error_ = systemError("cannot write the temporary copy");
}

TemporaryCopy::~TemporaryCopy() {
    if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace tool
