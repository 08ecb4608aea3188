// Temporary files on Windows: in the user's temporary folder
// (GetTempPathW), under a name made unique by the process id and a counter
// and created with CREATE_NEW, so that two runs never share one. The C run
// time's tmpfile would make the spool's file in the drive's root, which is
// often not writable. The spool's file is opened with delete-on-close, so
// that Windows removes it when the tool ends, however it ends.
//
// The copy of a file is written through handles rather than with
// CopyFileW, which would also copy a read-only attribute and make the
// repair of the copy fail where the real run would not.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/temporary_files.h"
#include "platform/win32/support/long_paths.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

constexpr DWORD kCopyBlockSize = 1 << 16;
constexpr int kNameAttempts = 100;

std::string failure(const char* what) { return std::string(what) + ": " + errorReason(GetLastError()); }

// A new, empty file in the temporary folder named `stem`-PID-N`ending`,
// opened with `access` and `flags`, or INVALID_HANDLE_VALUE.
HANDLE createTemporaryFile(const wchar_t* stem, const wchar_t* ending, DWORD access, DWORD flags,
                           std::wstring& name) {
    std::vector<wchar_t> folder(MAX_PATH + 1);
    DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length >= folder.size()) return INVALID_HANDLE_VALUE;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = std::wstring(folder.data(), length) + stem + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(serial++) + ending;
        HANDLE file = CreateFileW(name.c_str(), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | flags,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Copies all of `from` to `to`; empty on success, else what failed.
std::string copyAll(HeldFile& from, HANDLE to, std::uint64_t& copied) {
    std::vector<std::uint8_t> block(kCopyBlockSize);
    for (;;) {
        std::size_t got = 0;
        if (!from.readAt(copied, block.size(), block.data(), got)) return failure("cannot read");
        if (got == 0) return "";
        DWORD put = 0;
        if (!WriteFile(to, block.data(), static_cast<DWORD>(got), &put, nullptr) || put != got)
            return failure("cannot write the temporary copy");
        copied += got;
    }
}

}  // namespace

std::FILE* openSpoolFile() {
    std::wstring name;
    HANDLE file = createTemporaryFile(L"taglens-spool-", L".tmp", GENERIC_READ | GENERIC_WRITE,
                                      FILE_FLAG_DELETE_ON_CLOSE, name);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    // From here the descriptor owns the handle, and then the stream owns both.
    int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDWR | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "w+b");
    if (!stream) _close(descriptor);
    return stream;
}

TemporaryCopy::TemporaryCopy(HeldFile& original) {
    std::wstring name;
    HANDLE to = createTemporaryFile(L"taglens-copy-", L".tif", GENERIC_WRITE, 0, name);
    if (to == INVALID_HANDLE_VALUE) {
        error_ = failure("cannot make a temporary copy");
        return;
    }
    path_ = utf8(name);
    error_ = copyAll(original, to, size_);
    if (!CloseHandle(to) && error_.empty()) error_ = failure("cannot write the temporary copy");
}

// Also after a failure: the copy was made before anything could fail.
TemporaryCopy::~TemporaryCopy() {
    if (!path_.empty()) DeleteFileW(utf16(path_).c_str());
}

}  // namespace tool
