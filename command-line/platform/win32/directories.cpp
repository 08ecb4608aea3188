// Directories through FindFirstFileExW and FindNextFileW, on the "\\?\"
// form of the path: std::filesystem's directory reading goes through the C
// run time, which stops at MAX_PATH. The find data tell a reparse point (a
// symbolic link, a junction, a mount point) from a plain directory, which
// std::filesystem does not on Windows.
#include <windows.h>

#include "platform/directories.h"
#include "platform/win32/long_paths.h"
#include "platform/win32/windows_text.h"

namespace tool {
namespace {

EntryKind kindOf(const WIN32_FIND_DATAW& found) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return EntryKind::kFile;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::kOther;
    return EntryKind::kDirectory;
}

bool isDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

struct DirectoryReader::State {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    bool holdsEntry = false;  // `found` is an entry not yet handed out
    ~State() {
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
};

bool isDirectory(const std::string& path) {
    DWORD attributes = GetFileAttributesW(extendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DirectoryReader::DirectoryReader(const std::string& directory) : state_(std::make_unique<State>()) {
    std::wstring pattern = extendedPath(directory);
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    state_->search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state_->found, FindExSearchNameMatch,
                                      nullptr, FIND_FIRST_EX_LARGE_FETCH);
    state_->holdsEntry = state_->search != INVALID_HANDLE_VALUE;
    // A drive's empty root has not even "." and "..".
    if (!state_->holdsEntry && GetLastError() != ERROR_FILE_NOT_FOUND) error_ = errorReason(GetLastError());
}

DirectoryReader::~DirectoryReader() = default;
DirectoryReader::DirectoryReader(DirectoryReader&&) noexcept = default;
DirectoryReader& DirectoryReader::operator=(DirectoryReader&&) noexcept = default;

bool DirectoryReader::next(DirectoryEntry& entry) {
    State& state = *state_;
    while (state.holdsEntry) {
        const bool dots = isDotOrDotDot(state.found.cFileName);
        if (!dots) {
            entry.name = utf8(state.found.cFileName);
            entry.kind = kindOf(state.found);
        }
        state.holdsEntry = FindNextFileW(state.search, &state.found) != 0;
        if (!state.holdsEntry && GetLastError() != ERROR_NO_MORE_FILES) error_ = errorReason(GetLastError());
        if (!dots) return true;
    }
    return false;
}

}  // namespace tool
