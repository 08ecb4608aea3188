// Reading a directory for the walk of --recursive: its entries one at a
// time, in the order the system gives them, each with its path and what
// kind of file it is, at the cost of the directory reads alone (no stat
// per entry where the system tells the kind). One file per platform
// implements it (posix/directories.cpp, win32/directories.cpp).
#pragma once

#include <memory>
#include <string>

namespace tool {

// Whether `path` (UTF-8) names a directory, following links.
bool isDirectory(const std::string& path);

enum class EntryKind {
    kDirectory,    // a directory to walk into: not a link of any kind
    kRegularFile,
    kSymlink,      // a symbolic link, to whatever it points to
    kOther,        // anything else: FIFOs, sockets, devices, links the walk does not follow
};

struct DirectoryEntry {
    std::string path;      // the directory's path joined with the entry's name, UTF-8
    std::size_t nameStart = 0;  // where the entry's own name starts in `path`
    EntryKind kind = EntryKind::kOther;
};

class DirectoryReader {
public:
    // Opens `directory` (UTF-8); error() says why it could not be.
    explicit DirectoryReader(const std::string& directory);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    // The next entry ("." and ".." left out); false at the end, or when
    // the directory could not be read further (error() then says why).
    bool next(DirectoryEntry& entry);
    // Empty, or the reason the directory could not be opened or read,
    // in the system's words ("Permission denied").
    const std::string& error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

// What a symbolic link met in a walk points to: a regular file, nothing
// (a dangling link), or anything else.
enum class LinkTarget { kRegularFile, kMissing, kOther };
LinkTarget linkTarget(const std::string& path);

}  // namespace tool
