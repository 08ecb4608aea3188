// A file `fix` holds open from the moment it judges it to the moment it
// has read its write back, so that whatever is renamed, swapped or
// linked under the path meanwhile, the file judged, the file measured
// again and the file written are one. It is opened for reading (a file
// that needs no repair need not be writable); a write reaches the same
// file again, never the path. One file per platform implements it:
// posix/held_file.cpp (on Linux the exports reach the file through
// /proc/self/fd) and win32/held_file.cpp (the handle refuses others a
// rename or delete while it is held).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tool {

// Which file a handle is: device and inode on POSIX, volume serial number
// and file index on Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The held file as the system describes it now.
struct HeldStatus {
    std::string problem;  // why it could not be asked; empty when it was
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;  // since 1970-01-01 00:00 UTC
    FileIdentity identity;
};

class HeldFile {
public:
    // Opens `path` for reading (UTF-8 on Windows, bytes on POSIX), never
    // waiting on a FIFO; null, with `error` saying why ("cannot open: ...",
    // "is a directory", "is not a regular file"), when it cannot.
    static std::unique_ptr<HeldFile> open(const std::string& path, std::string& error);
    virtual ~HeldFile() = default;

    virtual HeldStatus status() const = 0;
    // Reads up to `size` bytes at `offset`; `arrived` says how many came
    // (fewer only at the end of the file). False when the read failed.
    virtual bool readAt(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) = 0;
    // Writes `size` bytes at `offset` in one system write into this very
    // file, opened again for update (Linux: through /proc/self/fd; other
    // POSIX: by its path, refused unless it is still this file; Windows: the
    // handle reopened). Empty when every byte was written, else why not.
    virtual std::string writeAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t size) = 0;
    // The name by which the library's exports reach this very file, or
    // empty when there is none: Linux, /proc/self/fd/N; Windows, the path,
    // which the held handle keeps from being renamed or deleted; other
    // POSIX systems, none (the tool then writes the field itself).
    virtual std::string exportsName() const = 0;
};

// Whether a held file keeps the exports from reading it. On Windows the
// library's read shares only writing, so it reads a file before the file
// is held, and the tool then checks through the held handle that what it
// judged is what the handle holds.
bool heldFileKeepsExportsOut();

}  // namespace tool
