// The spool's file on Windows: made in the temporary folder that TMP
// names, as GetTempPathW finds it (not in the drive's root, where the C run
// time's tmpfile puts it), and gone as soon as it is closed; none at all
// when that folder is missing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/temporary_files.h"
#include "temp_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Points TMP and TEMP at `folder` for as long as it lives.
class TemporaryFolderSetTo {
public:
    explicit TemporaryFolderSetTo(const fs::path& folder) {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            std::vector<wchar_t> value(32768);
            DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
            saved_.push_back({name, std::wstring(value.data(), length), length != 0});
            SetEnvironmentVariableW(name, folder.wstring().c_str());
        }
    }
    ~TemporaryFolderSetTo() {
        for (const Saved& saved : saved_)
            SetEnvironmentVariableW(saved.name, saved.wasSet ? saved.value.c_str() : nullptr);
    }

private:
    struct Saved {
        const wchar_t* name;
        std::wstring value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(SpoolFile, IsMadeInTheTemporaryFolderAndGoesWhenClosed) {
    tifftest::TempDir folder("spool-folder");
    std::FILE* file;
    {
        TemporaryFolderSetTo temporary(folder.path());
        file = tool::openSpoolFile();
    }
    ASSERT_NE(file, nullptr);
    const std::string text = "IFD 1\r\n\0\x1a bytes as they are"s;
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fflush(file), 0);

    std::vector<std::string> names = namesIn(folder.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("taglens-spool-", 0), 0u) << names[0];
    EXPECT_EQ(fs::file_size(fs::path(folder.path()) / names[0]), text.size());

    // Read back in binary: no CRLF translation, no end at Ctrl-Z.
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::string back(text.size() + 1, '\0');
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), file), text.size());
    back.resize(text.size());
    EXPECT_EQ(back, text);

    std::fclose(file);
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(SpoolFile, IsNoneWhenTheTemporaryFolderIsMissing) {
    tifftest::TempDir folder("spool-folder");
    TemporaryFolderSetTo temporary(fs::path(folder.path()) / "missing");
    std::FILE* file = tool::openSpoolFile();
    EXPECT_EQ(file, nullptr);
    if (file) std::fclose(file);
}

}  // namespace
