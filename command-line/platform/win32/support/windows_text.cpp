// UTF-8 and UTF-16 through MultiByteToWideChar and WideCharToMultiByte,
// and words for system errors.
#include <windows.h>

#include <string>

#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

// Turns system error codes into words and converts text between UTF-8 and UTF-16. errorReason goes
// through a table of common failures first and falls back on the system's own message, which
// arrives as UTF-16 and passes through utf8 before its buffer is freed. Trailing line breaks, full
// stops and spaces are trimmed so that the error number can follow; a code without a message gives
// just "error" and the number.
std::string systemText(DWORD error) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length ? utf8(std::wstring_view(text, length)) : std::string();
    LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' ||
                              words.back() == ' '))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : words + " (error " + std::to_string(error) + ")";
}

std::string errorReasonOf(DWORD error) {
    // Codes that mean the same to a user share one text, so the number is lost for them; only the
    // default case keeps it.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "the file is in use by another program (sharing violation)";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return "Invalid file name";
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        case ERROR_WRITE_PROTECT:
            return "Read-only file system";
        default:
            return systemText(error);
    }
}

}  // namespace

std::string errorReason(unsigned long error) { return errorReasonOf(static_cast<DWORD>(error)); }

std::string utf8(std::wstring_view text) {
    // The conversion call treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return std::string();
    int length = static_cast<int>(text.size());
    // The first call only measures, the second fills. As the length is passed explicitly, no
    // terminating NUL is counted and a NUL inside the text is kept.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring utf16(std::string_view text) {
    if (text.empty()) return std::wstring();
    int length = static_cast<int>(text.size());
    // Counts UTF-16 units, not bytes: a two-byte UTF-8 letter gives 1, a four-byte character 2.
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
    return out;
}

bool isUtf8(std::string_view text) {
    // With this flag an invalid sequence makes the call return 0 instead of being replaced as in
    // utf16; empty text would also return 0, hence the separate test.
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

}  // namespace tool
