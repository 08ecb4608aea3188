// Directories on Windows, through std::filesystem: the entries' kinds come
// from the directory itself. libstdc++ sees neither symbolic links nor
// junctions there, so a reparse point that looks like a directory is not
// walked into (isUnreportedLink), as a symlinked directory is not on POSIX.
// Paths are UTF-8 in the tool and UTF-16 in std::filesystem; a walk's
// paths use Windows' own separator throughout ("tree\sub\a.tif").
#include <filesystem>
#include <system_error>

#include "platform/directories.h"
#include "platform/file_system.h"

namespace tool {
namespace fs = std::filesystem;

struct DirectoryReader::Impl {
    fs::directory_iterator entries;
};

DirectoryReader::DirectoryReader(const std::string& directory) : impl_(std::make_unique<Impl>()) {
    std::error_code error;
    impl_->entries = fs::directory_iterator(fs::u8path(directory), error);
    if (error) error_ = error.message();
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::next(DirectoryEntry& entry) {
    fs::directory_iterator& entries = impl_->entries;
    if (entries == fs::directory_iterator()) return false;
    const fs::directory_entry& found = *entries;
    fs::path path = found.path();
    std::error_code ignored;
    if (found.is_directory(ignored) && !found.is_symlink(ignored) && !isUnreportedLink(path))
        entry.kind = EntryKind::kDirectory;
    else if (found.is_symlink(ignored))
        entry.kind = EntryKind::kSymlink;
    else if (found.is_regular_file(ignored))
        entry.kind = EntryKind::kRegularFile;
    else
        entry.kind = EntryKind::kOther;
    entry.path = path.make_preferred().u8string();
    entry.nameStart = entry.path.size() - path.filename().u8string().size();
    std::error_code error;
    entries.increment(error);
    if (error) error_ = error.message();
    return true;
}

LinkTarget linkTarget(const std::string& path) {
    std::error_code error;
    fs::file_status target = fs::status(fs::u8path(path), error);
    if (fs::is_regular_file(target)) return LinkTarget::kRegularFile;
    return target.type() == fs::file_type::not_found ? LinkTarget::kMissing : LinkTarget::kOther;
}

}  // namespace tool
