// The "\\?\" form through GetFullPathNameW, and the short form through
// GetShortPathNameW.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/support/long_paths.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

// Converts UTF-8 paths to the absolute, prefixed form and, from that form, to the short one, and
// measures whether an absolute path reaches MAX_PATH. The prefix decides each step: prefixed names
// pass through, network names get the UNC variant, and shortPath takes the prefix off again.
constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";

bool startsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// `name` made absolute; `name` itself when Windows cannot.
std::wstring fullPath(const std::wstring& name) {
    // Without a buffer the call returns the size with the terminating NUL; the second call returns
    // the length without it, so a length of size or more means the text did not fit.
    DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return name;
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return name;
    full.resize(length);
    return full;
}

}  // namespace

std::wstring extendedPath(const std::string& path) {
    std::wstring name = utf16(path);
    if (name.empty() || startsWith(name, kExtendedPrefix) || startsWith(name, kDevicePrefix)) return name;
    std::wstring full = fullPath(name);
    // Making a name absolute can itself yield a device path: NUL becomes \\.\NUL, which must not
    // be prefixed again.
    if (startsWith(full, kExtendedPrefix) || startsWith(full, kDevicePrefix)) return full;
    // The two leading backslashes are replaced: \\server\share becomes \\?\UNC\server\share.
    if (startsWith(full, kUncPrefix)) return std::wstring(kExtendedUncPrefix) + full.substr(kUncPrefix.size());
    return std::wstring(kExtendedPrefix) + full;
}

bool isLongerThanMaxPath(const std::string& path) {
    std::wstring name = utf16(path);
    // The terminating NUL counts against MAX_PATH.
    return (startsWith(name, kExtendedPrefix) ? name : fullPath(name)).size() >= MAX_PATH;
}

std::wstring shortPath(const std::string& path) {
    std::wstring name = extendedPath(path);
    DWORD size = GetShortPathNameW(name.c_str(), nullptr, 0);
    if (size == 0) return L"";
    std::wstring shortened(size, L'\0');
    DWORD length = GetShortPathNameW(name.c_str(), shortened.data(), size);
    if (length == 0 || length >= size) return L"";
    shortened.resize(length);
    // Tested before the plain prefix, which also matches here and would leave UNC\server\share
    // behind.
    if (startsWith(shortened, kExtendedUncPrefix))
        return std::wstring(kUncPrefix) + shortened.substr(kExtendedUncPrefix.size());
    if (startsWith(shortened, kExtendedPrefix)) return shortened.substr(kExtendedPrefix.size());
    return shortened;
}

}  // namespace tool
