// The platform interface: the few file and string services the library needs
// from the operating system. There is one implementation per platform
// (platform_posix.cpp, platform_win32.cpp) and one for tests; exactly one is
// linked into each binary. Nothing above this interface knows which.
#pragma once

#include <cstdint>

#include "taglens.h"

namespace taglens {

enum class OpenMode { Read, Update };

// An open file as the platform knows it: a descriptor or a handle, and the
// offset of the next read or write where the platform keeps that itself.
struct PlatformFile {
    std::intptr_t handle = 0;
    std::uint64_t offset = 0;
};

// Opens an existing regular file; anything else (a directory, a FIFO, a
// device) fails at once, without blocking. Read: read access only.
// Update: read and write access.
bool platformOpen(const char* path, OpenMode mode, PlatformFile& file);

// Moves the file position to an absolute offset.
bool platformSeek(PlatformFile& file, std::uint32_t offset);

// Reads up to `length` bytes at the file position and moves past them. Returns the number
// of bytes read (fewer only at the end of the file, 0 there) or -1 when the
// read failed.
std::int32_t platformRead(PlatformFile& file, void* buffer, std::uint32_t length);

// Writes `length` bytes at the file position and moves past them. Returns the number of
// bytes written or -1 when the write failed.
std::int32_t platformWrite(PlatformFile& file, const void* buffer, std::uint32_t length);

bool platformClose(PlatformFile file);

// Replaces the caller's string with `chars`, whose text ends at the first
// NUL; `chars` holds at least three more NULs after it. Returns false,
// leaving the caller's string as it was, when that is not possible.
bool platformSetText(TaglensText* text, const char* chars);

}  // namespace taglens
