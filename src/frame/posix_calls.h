// The system calls of the POSIX platform layer, reached through one table
// of function pointers so that a test can put an interrupted or failing
// call in the place of the real one and run the layer's own error paths.
// The library itself never changes the table; only the POSIX layer and its
// tests include this header.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace taglens {

struct PosixCalls {
    int (*open)(const char* path, int flags);
    int (*fstat)(int fd, struct stat* info);
    ssize_t (*pread)(int fd, void* buffer, size_t length, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t length, off_t offset);
    int (*close)(int fd);
};

// The calls in use: the system's own unless a test replaced them.
extern PosixCalls posixCalls;
// The system's own calls, for a test to put back or to call through.
extern const PosixCalls kSystemCalls;

}  // namespace taglens
