// A temporary copy of a file, removed again when it goes out of scope; one
// file per platform makes it (temporary_copy_posix.cpp, _win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace tool {

class TemporaryCopy {
public:
    // Copies `original` into the temporary directory ($TMPDIR or /tmp; on
    // Windows the user's temporary folder).
    // On failure error() says why and there is no copy.
    explicit TemporaryCopy(const std::string& original);
    ~TemporaryCopy();
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    const std::string& path() const { return path_; }
    std::uint64_t size() const { return size_; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::uint64_t size_ = 0;
    std::string error_;
};

}  // namespace tool
