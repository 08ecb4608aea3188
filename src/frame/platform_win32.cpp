// The platform layer over the Windows API: CreateFileA, SetFilePointer,
// ReadFile, WriteFile, CloseHandle and GetFileType from KERNEL32, and the
// caller's BSTR replaced with SysReAllocString (OLEAUT32, by ordinal 3).
#include <windows.h>
#include <oleauto.h>

#include "frame/platform.h"

namespace taglens {

namespace {

HANDLE handleOf(PlatformFile file) { return reinterpret_cast<HANDLE>(file.handle); }

struct OpenParameters {
    DWORD access;
    DWORD shareMode;
};

// Read mode lets others write the file meanwhile but not read it; update
// mode lets others read it but not write it.
OpenParameters parametersFor(OpenMode mode) {
    if (mode == OpenMode::Update) return {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ};
    return {GENERIC_READ, FILE_SHARE_WRITE};
}

}  // namespace

bool platformOpen(const char* path, OpenMode mode, PlatformFile& file) {
    const OpenParameters open = parametersFor(mode);
    // SECURITY_IDENTIFICATION: when the path names a named pipe, its server
    // may learn who the caller is but not act as the caller.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS | SECURITY_SQOS_PRESENT |
                        SECURITY_IDENTIFICATION;
    HANDLE handle = CreateFileA(path, open.access, open.shareMode, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // Only files on disk: a console, a serial port or a pipe would block the
    // first read until someone else acts.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return false;
    }
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

bool platformSeek(PlatformFile& file, std::uint32_t offset) {
    // The offset is unsigned: with a zero high part SetFilePointer takes the
    // pair as a 64-bit position, so offsets of 2 GiB and more are reached.
    LONG high = 0;
    // A low part of 0xFFFFFFFF is a valid position, so success is told by
    // the error code, which SetFilePointer leaves alone when it succeeds.
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(handleOf(file), static_cast<LONG>(offset), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
    return low == offset && high == 0;
}

// One call each: a file on disk delivers every byte up to its end in one
// ReadFile, and a WriteFile on it writes all or fails.
std::int32_t platformRead(PlatformFile& file, void* buffer, std::uint32_t length) {
    DWORD got = 0;
    if (!ReadFile(handleOf(file), buffer, length, &got, nullptr)) return -1;
    return static_cast<std::int32_t>(got);
}

std::int32_t platformWrite(PlatformFile& file, const void* buffer, std::uint32_t length) {
    DWORD put = 0;
    if (!WriteFile(handleOf(file), buffer, length, &put, nullptr)) return -1;
    return static_cast<std::int32_t>(put);
}

bool platformClose(PlatformFile file) { return CloseHandle(handleOf(file)) != 0; }

bool platformSetText(TaglensText* text, const char* chars) {
    // The 8-bit text goes in where SysReAllocString takes 16-bit characters,
    // so the caller's string receives the text's bytes as they are. Its scan
    // for a 16-bit NUL stops within the NULs that follow the text.
    return SysReAllocString(text, reinterpret_cast<const OLECHAR*>(chars)) != FALSE;
}

}  // namespace taglens
