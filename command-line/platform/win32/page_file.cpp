// Whole files on Windows: CreateFileW with CREATE_ALWAYS, WriteFile until
// done; the same file is the same volume serial number and file index.
#include <windows.h>

#include <algorithm>

#include "platform/page_file.h"
#include "platform/win32/support/file_handles.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

// Writes a byte string out as a complete file, and tells whether two paths lead to the same file
// by comparing what identify reads from a handle on each. That handle asks for no access rights,
// which is enough to query a file, and shares everything, so other programs' opens are not
// disturbed. The backup flag lets a folder be opened too.
bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = CreateFileW(utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known;
}

}  // namespace

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    // An existing file is emptied here, so a later failure leaves a partial file and not the
    // former contents.
    HANDLE handle = CreateFileW(utf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "cannot write: " + errorReason(GetLastError());
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD wrote = 0;
        auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kLargestTransfer));
        if (!WriteFile(handle, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
            // Taken before CloseHandle, which may replace the thread's last error.
            std::string reason = errorReason(GetLastError());
            CloseHandle(handle);
            return "cannot write: " + reason;
        }
        done += wrote;
    }
    if (!CloseHandle(handle)) return "cannot write: " + errorReason(GetLastError());
    return "";
}

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    // A path that cannot be opened gives false, so false does not prove two different files.
    if (!identify(a, first) || !identify(b, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

}  // namespace tool
