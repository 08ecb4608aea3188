// Temporary files for tests: written from bytes, removed when the test
// ends; and temporary folders, removed with everything in them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_contents.h"

namespace tifftest {

class TempFile {
public:
    explicit TempFile(const std::vector<std::uint8_t>& bytes, const std::string& suffix = ".tif") {
        static int serial = 0;
        auto dir = std::filesystem::temp_directory_path();
        path_ = (dir / ("taglens-test-" + std::to_string(processId()) + "-" + std::to_string(serial++) + suffix))
                    .string();
        write(bytes);
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove(path_, ignored);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const char* path() const { return path_.c_str(); }

    void write(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::uint8_t> read() const { return fileBytes(path_); }

    // The process id that keeps the names of parallel test runs apart.
    static long processId();

private:
    std::string path_;
};

// A new, empty folder of the test's own in the temporary folder.
class TempDir {
public:
    explicit TempDir(const std::string& label = "dir") {
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("taglens-" + label + "-" + std::to_string(TempFile::processId()) + "-" + std::to_string(serial++)))
                    .string();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tifftest
