// Directories on Windows through FindFirstFileExW and FindNextFileW, on the
// "\\?\" form of the path: std::filesystem's directory reading goes through
// the C run time, which stops at MAX_PATH. The find data tell a reparse
// point (a symbolic link, a junction, a mount point) from a plain
// directory, which std::filesystem does not on Windows: a directory that is
// one is not walked into, as a symlinked directory is not on POSIX. A
// walk's paths use Windows' own separator throughout ("tree\sub\a.tif").
#include <windows.h>

#include "platform/directories.h"
#include "platform/win32/support/long_paths.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

// A file entry, a link to a file among them, is passed on: a dangling one
// then fails to open, as on POSIX.
EntryKind kindOf(const WIN32_FIND_DATAW& found) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return EntryKind::kRegularFile;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kOther;
    return EntryKind::kDirectory;
}

bool isDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The directory as the walk names its entries: with "\" for "/", and a "\"
// before the entry's name unless it ends in one (or is a drive, "C:").
std::string entryPrefix(std::string directory) {
    for (char& c : directory)
        if (c == '/') c = '\\';
    if (!directory.empty() && directory.back() != '\\' && directory.back() != ':') directory += '\\';
    return directory;
}

}  // namespace

bool isDirectory(const std::string& path) {
    DWORD attributes = GetFileAttributesW(extendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct DirectoryReader::Impl {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    bool holdsEntry = false;  // `found` is an entry not yet handed out
    std::string prefix;
    ~Impl() {
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
};

DirectoryReader::DirectoryReader(const std::string& directory) : impl_(std::make_unique<Impl>()) {
    impl_->prefix = entryPrefix(directory);
    std::wstring pattern = extendedPath(directory);
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    impl_->search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &impl_->found, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    impl_->holdsEntry = impl_->search != INVALID_HANDLE_VALUE;
    // A drive's empty root has not even "." and "..".
    if (!impl_->holdsEntry && GetLastError() != ERROR_FILE_NOT_FOUND) error_ = errorReason(GetLastError());
}

DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::next(DirectoryEntry& entry) {
    Impl& state = *impl_;
    while (state.holdsEntry) {
        const bool dots = isDotOrDotDot(state.found.cFileName);
        if (!dots) {
            entry.path = state.prefix + utf8(state.found.cFileName);
            entry.nameStart = state.prefix.size();
            entry.kind = kindOf(state.found);
        }
        state.holdsEntry = FindNextFileW(state.search, &state.found) != 0;
        if (!state.holdsEntry && GetLastError() != ERROR_NO_MORE_FILES) error_ = errorReason(GetLastError());
        if (!dots) return true;
    }
    return false;
}

LinkTarget linkTarget(const std::string& path) {
    DWORD attributes = GetFileAttributesW(extendedPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LinkTarget::kMissing
                                                                                : LinkTarget::kOther;
    }
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? LinkTarget::kOther : LinkTarget::kRegularFile;
}

}  // namespace tool
