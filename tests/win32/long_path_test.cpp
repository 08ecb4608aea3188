// Paths reach CreateFileA as the caller wrote them, in the ANSI code page,
// so the limits of the ANSI file functions hold: a path of more than
// MAX_PATH characters does not open, not even in its "\\?\" form, and a
// name that the code page cannot hold cannot be passed. The short (8.3)
// path, plain ASCII and short, opens both.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "taglens.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

bool writeFileW(const std::wstring& path, const Bytes& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The short path of a file, as a caller passes it in the ANSI code page.
std::string shortPath(const std::wstring& path) {
    wchar_t shortened[MAX_PATH];
    const DWORD length = GetShortPathNameW(path.c_str(), shortened, MAX_PATH);
    EXPECT_GT(length, 0u) << "GetShortPathNameW failed, error " << GetLastError();
    EXPECT_LT(length, static_cast<DWORD>(MAX_PATH));
    char ansi[MAX_PATH * 2];
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortened, -1, ansi, sizeof ansi, nullptr, &usedDefault);
    EXPECT_FALSE(usedDefault) << "the short path is not plain ANSI";
    return ansi;
}

std::string tempFolder() {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);  // ends with a backslash
    return std::string(temp, length) + "taglens-paths-" + std::to_string(GetCurrentProcessId());
}

// A single strip that runs past the end: the repair opens it for update.
const Bytes kFile = TiffBuilder()
                        .ifd()
                        .shortValue(kImageWidth, 640)
                        .longValue(kStripOffsets, 8)
                        .longValue(kStripByteCounts, 100000)
                        .build();

// The exports on a file by the path given: all succeed.
void expectEveryExportWorks(const std::string& path) {
    EXPECT_EQ(OpenTIFF(0, path.c_str()), ResultOk) << path;
    TiffHeaderInfo header;
    EXPECT_EQ(GetHeader(0, &header), ResultOk);
    EXPECT_EQ(GetIFDCount(0), 1);
    EXPECT_EQ(CloseTIFF(0), ResultOk);
    std::int32_t width = 0, height = 0, x = 0, y = 0;
    EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, path.c_str(), 1, &width, &height, &x, &y), ResultOk);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(FixStripByteCounts(0, path.c_str(), static_cast<std::uint32_t>(kFile.size())), ResultOk);
}

TEST(Paths, APathLongerThanMaxPathOpensByItsShortPathOnly) {
    // Folders of 50 characters until the file's path passes 300. The test
    // makes them with the wide functions: CreateDirectoryA stops at
    // MAX_PATH whatever the form.
    std::vector<std::wstring> folders;
    std::string folder = "\\\\?\\" + tempFolder();
    for (;;) {
        folders.emplace_back(folder.begin(), folder.end());
        ASSERT_TRUE(CreateDirectoryW(folders.back().c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
            << folder;
        if (folder.size() > 300) break;
        folder += "\\" + std::string(50, 'd');
    }
    const std::string path = folder + "\\page.tif";
    const std::wstring widePath(path.begin(), path.end());
    ASSERT_TRUE(writeFileW(widePath, kFile));

    EXPECT_EQ(OpenTIFF(0, path.c_str()), ResultFailed) << "the \\\\?\\ form does not lift MAX_PATH for CreateFileA";
    EXPECT_EQ(OpenTIFF(0, path.substr(4).c_str()), ResultFailed);
    expectEveryExportWorks(shortPath(widePath));

    EXPECT_TRUE(DeleteFileW(widePath.c_str()));
    for (auto made = folders.rbegin(); made != folders.rend(); ++made) RemoveDirectoryW(made->c_str());
}

TEST(Paths, ANameOutsideTheAnsiCodePageOpensByItsShortPathOnly) {
    const std::wstring name = L"\x4E2D\x6587.tif";  // two CJK characters
    char ansi[64];
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, ansi, sizeof ansi, nullptr, &usedDefault);
    if (!usedDefault) GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds the name";

    const std::string folder = tempFolder() + "-ansi";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::wstring path = std::wstring(folder.begin(), folder.end()) + L"\\" + name;
    ASSERT_TRUE(writeFileW(path, kFile));
    // The nearest ANSI spelling has "?" for each character the code page lacks.
    EXPECT_EQ(OpenTIFF(0, (folder + "\\" + ansi).c_str()), ResultFailed);
    expectEveryExportWorks(shortPath(path));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
