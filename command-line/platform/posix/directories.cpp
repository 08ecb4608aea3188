// Directories through std::filesystem, which on POSIX keeps names as the
// bytes the system gives. An entry's type comes from the directory itself;
// only a link costs a stat, to see what it points to.
#include "platform/directories.h"

#include <filesystem>

namespace tool {
namespace fs = std::filesystem;
namespace {

EntryKind kindOf(const fs::directory_entry& entry) {
    std::error_code error;
    if (entry.is_symlink(error)) {
        fs::file_status target = entry.status(error);
        bool fileOrDangling = fs::is_regular_file(target) || target.type() == fs::file_type::not_found;
        return fileOrDangling ? EntryKind::kFile : EntryKind::kOther;
    }
    if (entry.is_directory(error)) return EntryKind::kDirectory;
    return entry.is_regular_file(error) ? EntryKind::kFile : EntryKind::kOther;
}

}  // namespace

struct DirectoryReader::State {
    fs::directory_iterator entries;
};

bool isDirectory(const std::string& path) {
    std::error_code ignored;
    return fs::is_directory(fs::u8path(path), ignored);
}

DirectoryReader::DirectoryReader(const std::string& directory) : state_(std::make_unique<State>()) {
    std::error_code error;
    state_->entries = fs::directory_iterator(fs::u8path(directory), error);
    if (error) error_ = error.message();
}

DirectoryReader::~DirectoryReader() = default;
DirectoryReader::DirectoryReader(DirectoryReader&&) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&&) noexcept = default;

bool DirectoryReader::next(DirectoryEntry& entry) {
    fs::directory_iterator& entries = state_->entries;
    if (!error_.empty() || entries == fs::directory_iterator()) return false;
    fs::directory_entry found = *entries;
    std::error_code error;
    entries.increment(error);
    // The entry in hand goes with the rest of the directory.
    if (error) {
        error_ = error.message();
        return false;
    }
    entry.name = found.path().filename().u8string();
    entry.kind = kindOf(found);
    return true;
}

}  // namespace tool
