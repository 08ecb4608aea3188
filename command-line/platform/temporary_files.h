// The tool's temporary files: the file a long output is spooled to
// (batch/output_spool.h), and the copy of a held file that `fix` judges
// where the library cannot read the held file itself (repair/repair.cpp). One file per platform
// makes them (posix/temporary_files.cpp, win32/temporary_files.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/held_file.h"

namespace tool {

// A new, empty, anonymous file in the temporary directory ($TMPDIR or
// /tmp; on Windows the user's temporary folder), open for reading and
// writing in binary. The system removes it when it is closed, or when the
// process ends however it ends, so none outlives the tool. Null when no
// such file can be made.
std::FILE* openSpoolFile();

// A temporary copy of a file, removed again when it goes out of scope.

class TemporaryCopy {
public:
    // Copies the file `original` holds into the temporary directory
    // ($TMPDIR or /tmp; on Windows the user's temporary folder), through
    // the held file itself rather than its name. On failure error() says
    // why and there is no complete copy.
    explicit TemporaryCopy(HeldFile& original);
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
