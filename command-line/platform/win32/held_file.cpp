// The held file on Windows: a handle opened for reading that lets others
// read and write but not delete, so that no program can rename, delete or
// replace the file under its name while it is held (a rename needs delete
// access). The library's update shares reading, so it can open the same
// name meanwhile and reaches this very file; its read shares only writing,
// so the held handle keeps it out (heldFileKeepsExportsOut). A write goes through the handle opened
// again with write access (ReOpenFile), never through the name.
#include <windows.h>

#include <algorithm>

#include "platform/held_file.h"
#include "platform/win32/support/long_paths.h"
#include "platform/win32/support/file_handles.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

class WindowsHeldFile final : public HeldFile {
public:
    WindowsHeldFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~WindowsHeldFile() override { CloseHandle(handle_); }

    HeldStatus status() const override {
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(handle_, &information))
            return {"cannot read the file's size: " + errorReason(GetLastError()), 0, 0, {}};
        // FILETIME counts 100 ns from 1601-01-01 UTC.
        constexpr std::int64_t kFrom1601To1970 = 116444736000000000;
        constexpr std::int64_t kNanosecondsPerTick = 100;
        const auto written = static_cast<std::int64_t>((std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
                                                       information.ftLastWriteTime.dwLowDateTime);
        return {"", (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow,
                (written - kFrom1601To1970) * kNanosecondsPerTick,
                {information.dwVolumeSerialNumber,
                 (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow}};
    }

    bool readAt(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override {
        return readAtOffset(handle_, offset, size, out, arrived);
    }

    std::string writeAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) override {
        HANDLE writer = ReOpenFile(handle_, GENERIC_READ | GENERIC_WRITE, kShareReadWrite, 0);
        if (writer == INVALID_HANDLE_VALUE) return "cannot open for update: " + errorReason(GetLastError());
        OVERLAPPED where = overlappedAt(offset);
        DWORD put = 0;
        std::string problem;
        if (!WriteFile(writer, bytes, static_cast<DWORD>(size), &put, &where))
            problem = "cannot write: " + errorReason(GetLastError());
        else if (put != size)
            problem = "cannot write: the write was cut short";
        if (!CloseHandle(writer) && problem.empty()) problem = "cannot write: " + errorReason(GetLastError());
        return problem;
    }

    std::string exportsName() const override { return path_; }

private:
    HANDLE handle_;
    std::string path_;
};

}  // namespace

bool heldFileKeepsExportsOut() { return true; }

std::unique_ptr<HeldFile> HeldFile::open(const std::string& path, std::string& error) {
    HANDLE handle =
        CreateFileW(extendedPath(path).c_str(), GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING, kOpenFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = "cannot open: " + errorReason(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? "is a directory" : "is not a regular file";
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<WindowsHeldFile>(handle, path);
}

}  // namespace tool
