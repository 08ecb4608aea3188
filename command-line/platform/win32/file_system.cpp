// Files on Windows, through the UTF-16 ("W") API so that any name the user
// typed is looked up as typed, in its "\\?\" form so that any length is,
// with errorReason's words for the failures.
//
// TAGLENS.dll opens files with CreateFileA, which takes the ANSI code page:
// a name that the code page cannot hold is never handed over as it is
// (Windows' "best fit" would turn some characters into look-alikes and
// open another file), but as its short (8.3) path, which the file system
// makes of ASCII; without one it is refused. A path longer than MAX_PATH,
// which CreateFileA opens in no form, is handed over as its short path too.
//
// cmd.exe leaves wildcards to the program, and the C run time leaves a
// pattern that matches nothing as it is (cli/entry_win32.cpp): a path with
// * or ? in it, which no Windows name holds, is such a pattern.
#include <windows.h>

#include <optional>

#include "platform/file_system.h"
#include "platform/win32/support/long_paths.h"
#include "platform/win32/support/file_handles.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

// Opens `path` with the access and share mode of one of the library's own
// opens, so that the answer is the one CreateFileA gives the library.
std::string whyNotOpenedWith(const std::string& path, DWORD access, DWORD share, const char* what) {
    HANDLE handle = CreateFileW(extendedPath(path).c_str(), access, share, nullptr, OPEN_EXISTING, kOpenFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::string(what) + ": " + errorReason(GetLastError());
    CloseHandle(handle);
    return "";
}

// * or ? past the prefix of a \\?\ or \\.\ path.
bool isUnmatchedPattern(const std::string& path) {
    const bool prefixed = path.size() >= 4 && path[0] == '\\' && path[1] == '\\' && path[3] == '\\' &&
                          (path[2] == '?' || path[2] == '.');
    return path.find_first_of("*?", prefixed ? 4 : 0) != std::string::npos;
}

}  // namespace

RegularFile checkRegularFile(const std::string& path) {
    if (isUnmatchedPattern(path)) return {"no file matches this pattern", 0};
    // No access is asked for, so no sharing rule of another program's open
    // refuses the handle; FILE_FLAG_BACKUP_SEMANTICS opens folders too.
    HANDLE handle = CreateFileW(extendedPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                kOpenFlags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {"cannot open: " + errorReason(GetLastError()), 0};
    // Devices (NUL, CON, COM1) and pipes: only the handle tells them from
    // files on disk.
    DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION information{};
    bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information);
    DWORD error = GetLastError();
    CloseHandle(handle);
    if (type != FILE_TYPE_DISK) return {"is not a regular file", 0};
    if (!known) return {"cannot open: " + errorReason(error), 0};
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {"is a directory", 0};
    // FILETIME counts 100 ns from 1601-01-01 UTC.
    constexpr std::int64_t kFrom1601To1970 = 116444736000000000;
    constexpr std::int64_t kNanosecondsPerTick = 100;
    const std::int64_t written = static_cast<std::int64_t>((std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                                                           information.ftLastWriteTime.dwLowDateTime);
    return {"", (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow,
            (written - kFrom1601To1970) * kNanosecondsPerTick};
}

// The library reads with others allowed to write, and updates with others
// allowed to read.
std::string whyNotReadable(const std::string& path) {
    return whyNotOpenedWith(path, GENERIC_READ, FILE_SHARE_WRITE, "cannot open");
}

std::string whyNotWritable(const std::string& path) {
    return whyNotOpenedWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, "cannot open for update");
}

namespace {

// `name` in the ANSI code page, or nothing when a character would be lost.
std::optional<std::string> ansiName(const std::wstring& name, UINT codePage) {
    BOOL lostCharacters = FALSE;
    BOOL* lost = codePage == CP_UTF8 ? nullptr : &lostCharacters;  // UTF-8 takes no such flag
    DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int length = static_cast<int>(name.size());
    int size = WideCharToMultiByte(codePage, flags, name.data(), length, nullptr, 0, nullptr, lost);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, name.data(), length, bytes.data(), size, nullptr, lost);
    if (lostCharacters) return std::nullopt;
    return bytes;
}

}  // namespace

LibraryPath libraryPath(const std::string& path) {
    UINT codePage = GetACP();
    if (isUnmatchedPattern(path)) return {"", "no file matches this pattern"};
    std::optional<std::string> bytes = isUtf8(path) ? ansiName(utf16(path), codePage) : std::nullopt;
    if (!bytes) {
        std::wstring shortened = isUtf8(path) ? shortPath(path) : L"";
        DWORD error = GetLastError();
        if (shortened.empty() && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
            return {"", "cannot open: " + errorReason(error)};
        std::optional<std::string> shortBytes = shortened.empty() ? std::nullopt : ansiName(shortened, codePage);
        if (shortBytes && shortened.size() < MAX_PATH) return {*shortBytes, ""};
        return {"", "cannot open: the name has characters outside the ANSI code page (" + std::to_string(codePage) +
                        "), in which TAGLENS.dll opens files, and no short (8.3) name to open it by"};
    }
    if (!isLongerThanMaxPath(path)) return {*bytes, ""};
    std::wstring shortened = shortPath(path);
    if (shortened.empty()) return {"", "cannot open: " + errorReason(GetLastError())};
    std::optional<std::string> shortBytes = ansiName(shortened, codePage);
    if (!shortBytes || shortened.size() >= MAX_PATH)
        return {"", "cannot open: the path is longer than the " + std::to_string(MAX_PATH - 1) +
                        " characters TAGLENS.dll opens, and has no short (8.3) form that is shorter"};
    return {*shortBytes, ""};
}

// Lists made on Windows end their lines with CRLF, and some editors start
// UTF-8 text with a byte order mark; neither can be part of a file name.
std::string pathFromList(std::string line, bool firstLine) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (firstLine && line.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
        line.erase(0, kByteOrderMark.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isUtf8(line)) return line;
    int length = static_cast<int>(line.size());
    int size = MultiByteToWideChar(CP_ACP, 0, line.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, line.data(), length, wide.data(), size);
    return utf8(wide);
}

}  // namespace tool
