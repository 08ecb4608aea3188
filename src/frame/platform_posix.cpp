// The platform layer over POSIX: open/fstat/pread/pwrite/close, and the
// caller's string as a malloc'd char* replaced with realloc. The file
// position lives in PlatformFile, so a seek costs no system call.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/platform.h"

namespace taglens {

namespace {
int fdOf(PlatformFile file) { return static_cast<int>(file.handle); }
}  // namespace

bool platformOpen(const char* path, OpenMode mode, PlatformFile& file) {
    // O_NONBLOCK: opening a FIFO or a terminal must not wait for a peer; the
    // fstat below then turns such files away.
    int flags = (mode == OpenMode::Update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd;
    do {
        fd = ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    file.handle = fd;
    file.offset = 0;
    return true;
}

bool platformSeek(PlatformFile& file, std::uint32_t offset) {
    file.offset = offset;
    return true;
}

std::int32_t platformRead(PlatformFile& file, void* buffer, std::uint32_t length) {
    // One pread: a regular file delivers fewer bytes than asked only at its
    // end, so asking again would cost a system call to learn nothing.
    ssize_t n;
    do {
        n = ::pread(fdOf(file), buffer, length, static_cast<off_t>(file.offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    file.offset += static_cast<std::uint64_t>(n);
    return static_cast<std::int32_t>(n);
}

std::int32_t platformWrite(PlatformFile& file, const void* buffer, std::uint32_t length) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < length) {
        ssize_t n = ::pwrite(fdOf(file), bytes + done, length - done, static_cast<off_t>(file.offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<std::uint32_t>(n);
    }
    file.offset += done;
    return static_cast<std::int32_t>(done);
}

bool platformClose(PlatformFile file) { return ::close(fdOf(file)) == 0; }

bool platformSetText(TaglensText* text, const char* chars) {
    std::size_t length = std::strlen(chars);
    // A block that has room already is kept, as realloc may keep it: in a
    // listing most texts fit in the block of the one before, and a realloc
    // per entry was the largest part of the library's own time.
    char* replaced = *text;
    if (replaced == nullptr || malloc_usable_size(replaced) < length + 1) {
        replaced = static_cast<char*>(std::realloc(*text, length + 1));
        if (replaced == nullptr) return false;
    }
    std::memcpy(replaced, chars, length + 1);
    *text = replaced;
    return true;
}

}  // namespace taglens
