// How the Windows files of the platform open and move bytes through file
// handles, shared so that every open of a file the tool reads asks for the
// same.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tool {

// Any program may go on reading, writing, renaming or deleting the file
// while the tool looks at it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The library's own flags: when the path names a named pipe, its server may
// learn who the caller is but not act as the caller.
constexpr DWORD kOpenFlags = FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

// The most one ReadFile or WriteFile call of a file on disk is given: its
// length is a DWORD.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// An OVERLAPPED that places a ReadFile or WriteFile at `position`.
inline OVERLAPPED overlappedAt(std::uint64_t position) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(position);
    where.OffsetHigh = static_cast<DWORD>(position >> 32);
    return where;
}

// Reads `size` bytes at `offset` into `out` until they have come or the
// file ends; `arrived` says how many came. False when a read failed.
inline bool readAtOffset(HANDLE file, std::uint64_t offset, std::size_t size, std::uint8_t* out,
                         std::size_t& arrived) {
    arrived = 0;
    while (arrived < size) {
        OVERLAPPED where = overlappedAt(offset + arrived);
        const auto wanted = static_cast<DWORD>(std::min(size - arrived, kLargestTransfer));
        DWORD got = 0;
        if (!ReadFile(file, out + arrived, wanted, &got, &where)) return GetLastError() == ERROR_HANDLE_EOF;
        if (got == 0) break;
        arrived += got;
    }
    return true;
}

}  // namespace tool
