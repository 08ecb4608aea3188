// How the Windows files of the platform open and move bytes through file
// handles, shared so that every open of a file the tool reads asks for the
// same.
#pragma once

#include <windows.h>

#include <cstddef>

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

}  // namespace tool
