// Reading a file on Windows: CreateFileW for reading, with every other
// program free to read, write, rename or delete it meanwhile, and ReadFile
// at an offset given in an OVERLAPPED record (the handle is not opened for
// overlapped I/O, so each read still completes before it returns).
#include <windows.h>

#include <algorithm>

#include "platform/read_only_file.h"
#include "platform/win32/support/file_handles.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

class WindowsFile final : public ReadOnlyFile {
public:
    WindowsFile(HANDLE handle, std::uint64_t length) : handle_(handle), length_(length) {}
    ~WindowsFile() override { CloseHandle(handle_); }
    std::uint64_t length() const override { return length_; }
    bool readAt(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override {
        return readAtOffset(handle_, offset, size, out, arrived);
    }

private:
    HANDLE handle_;
    std::uint64_t length_;
};

}  // namespace

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::open(const std::string& path, std::string& error) {
    HANDLE handle = CreateFileW(utf16(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = "cannot open: " + errorReason(GetLastError());
        return nullptr;
    }
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        error = "is not a regular file";
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<WindowsFile>(handle, static_cast<std::uint64_t>(size.QuadPart));
}

}  // namespace tool
