// A file opened for reading only, read at any offset: what `check` reads a
// file through besides the library, so that it never opens one for
// writing. One file per platform implements it: posix/read_only_file.cpp
// and win32/read_only_file.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tool {

class ReadOnlyFile {
public:
    // Opens `path` (UTF-8 on Windows, bytes on POSIX); on failure `error`
    // says why ("cannot open: ...") and the result is null.
    static std::unique_ptr<ReadOnlyFile> open(const std::string& path, std::string& error);
    virtual ~ReadOnlyFile() = default;

    // The file's length when it was opened.
    virtual std::uint64_t length() const = 0;
    // Reads up to `size` bytes at `offset`; `arrived` says how many came
    // (fewer only at the end of the file). False when the read failed.
    virtual bool readAt(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) = 0;
};

}  // namespace tool
