// The directories a walk goes through (batch/path_source.cpp): each entry
// by name, and what the walk makes of it. One file per platform implements
// this: posix/directories.cpp (std::filesystem) and win32/directories.cpp
// (FindFirstFileExW on the "\\?\" form, so that a tree reaches any depth).
#pragma once

#include <memory>
#include <string>

namespace tool {

// Whether `path` (UTF-8) names a directory, following links.
bool isDirectory(const std::string& path);

enum class EntryKind {
    kDirectory,  // walked into; a link to a directory is not
    kFile,       // a regular file, a link to one, or a dangling link (passed on, so that it fails to open)
    kOther,      // left out: a link to a directory, a FIFO, a socket, a device
};

struct DirectoryEntry {
    std::string name;  // the entry's own name, UTF-8
    EntryKind kind = EntryKind::kOther;
};

// The entries of one directory, in the order the system gives them, "."
// and ".." left out.
class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& directory);
    ~DirectoryReader();
    DirectoryReader(DirectoryReader&&) noexcept;
    DirectoryReader& operator=(DirectoryReader&&) noexcept;

    // The next entry into `entry`; false at the end, or when the directory
    // cannot be read (error() then says why).
    bool next(DirectoryEntry& entry);
    const std::string& error() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string error_;
};

}  // namespace tool
