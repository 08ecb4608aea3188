// The platform layer over POSIX: open/fstat/pread/pwrite/close, and the
// caller's string as a malloc'd char* replaced with realloc. The file
// position lives in PlatformFile, so a seek costs no system call. The
// system calls go through posixCalls (posix_calls.h), so tests can make
// them fail.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/platform.h"
#include "frame/posix_calls.h"

// Calls through posixCalls are left out of UBSan's function-type check: its
// handler lives in the C++ run time, which a C program linking a sanitized
// library does not get, and the table's types match by construction.
#if defined(__clang__)
#define TAGLENS_TABLE_CALLS __attribute__((no_sanitize("function")))
#else
#define TAGLENS_TABLE_CALLS
#endif

namespace taglens {

namespace {
int fdOf(PlatformFile file) { return static_cast<int>(file.handle); }
// open(2) without its optional mode: the layer never creates a file.
int openExisting(const char* path, int flags) { return ::open(path, flags); }
}  // namespace

// Both initialised as constants, so they hold before any constructor runs.
const PosixCalls kSystemCalls = {openExisting, ::fstat, ::pread, ::pwrite, ::close};
PosixCalls posixCalls = {openExisting, ::fstat, ::pread, ::pwrite, ::close};

TAGLENS_TABLE_CALLS bool platformOpen(const char* path, OpenMode mode, PlatformFile& file) {
    // O_NONBLOCK: opening a FIFO or a terminal must not wait for a peer; the
    // fstat below then turns such files away.
    int flags = (mode == OpenMode::Update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd;
    do {
        fd = posixCalls.open(path, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat info;
    if (posixCalls.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        posixCalls.close(fd);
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

TAGLENS_TABLE_CALLS std::int32_t platformRead(PlatformFile& file, void* buffer, std::uint32_t length) {
    // One pread: a regular file delivers fewer bytes than asked only at its
    // end, so asking again would cost a system call to learn nothing.
    ssize_t n;
    do {
        n = posixCalls.pread(fdOf(file), buffer, length, static_cast<off_t>(file.offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    file.offset += static_cast<std::uint64_t>(n);
    return static_cast<std::int32_t>(n);
}

TAGLENS_TABLE_CALLS std::int32_t platformWrite(PlatformFile& file, const void* buffer, std::uint32_t length) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < length) {
        ssize_t n = posixCalls.pwrite(fdOf(file), bytes + done, length - done, static_cast<off_t>(file.offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<std::uint32_t>(n);
    }
    file.offset += done;
    return static_cast<std::int32_t>(done);
}

TAGLENS_TABLE_CALLS bool platformClose(PlatformFile file) { return posixCalls.close(fdOf(file)) == 0; }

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
