// Directories on POSIX: opendir and readdir, whose d_type names the kind
// of each entry on the usual file systems; where it says "unknown", an
// lstat does. Paths are joined as std::filesystem joins them ("dir/name",
// "dir/" + "name"), so that a walk names files as before.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/directories.h"

namespace tool {
namespace {

EntryKind kindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return EntryKind::kDirectory;
    if (S_ISREG(mode)) return EntryKind::kRegularFile;
    if (S_ISLNK(mode)) return EntryKind::kSymlink;
    return EntryKind::kOther;
}

EntryKind kindOf(const dirent& found, const std::string& path) {
    switch (found.d_type) {
        case DT_DIR: return EntryKind::kDirectory;
        case DT_REG: return EntryKind::kRegularFile;
        case DT_LNK: return EntryKind::kSymlink;
        case DT_UNKNOWN: {
            struct stat status;
            return lstat(path.c_str(), &status) == 0 ? kindOfMode(status.st_mode) : EntryKind::kOther;
        }
        default: return EntryKind::kOther;
    }
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

struct DirectoryReader::Impl {
    DIR* directory = nullptr;
    std::string prefix;  // the directory's path with the separator a name follows
};

DirectoryReader::DirectoryReader(const std::string& directory) : impl_(std::make_unique<Impl>()) {
    impl_->directory = opendir(directory.c_str());
    if (!impl_->directory) error_ = std::strerror(errno);
    impl_->prefix = directory;
    if (!directory.empty() && directory.back() != '/') impl_->prefix += '/';
}

DirectoryReader::~DirectoryReader() {
    if (impl_->directory) closedir(impl_->directory);
}

bool DirectoryReader::next(DirectoryEntry& entry) {
    if (!impl_->directory) return false;
    for (;;) {
        errno = 0;
        const dirent* found = readdir(impl_->directory);
        if (!found) {
            if (errno != 0) error_ = std::strerror(errno);
            return false;
        }
        if (isDotOrDotDot(found->d_name)) continue;
        entry.path.assign(impl_->prefix);
        entry.nameStart = entry.path.size();
        entry.path.append(found->d_name);
        entry.kind = kindOf(*found, entry.path);
        return true;
    }
}

bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

LinkTarget linkTarget(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        return S_ISREG(status.st_mode) ? LinkTarget::kRegularFile : LinkTarget::kOther;
    return errno == ENOENT || errno == ENOTDIR ? LinkTarget::kMissing : LinkTarget::kOther;
}

}  // namespace tool
