// Reading the batch's inputs: the arguments and the list with
// std::filesystem, the walk's directories through the platform's
// DirectoryReader, which costs the directory reads and little more, since
// a tree of many small files is walked about as fast as its files are read
// (with --jobs the tool walks while the workers read). In a walk, a symlink to
// a file counts as that file (named by the link, so the .tif/.tiff rule
// reads the link's name; a dangling link is passed on and fails to open,
// which tells the user). A symlink to a directory is not followed, so a
// walk never loops and never leaves the tree; a directory named on the
// command line is walked even when it is a symlink. For a command that
// writes, a symlink to a file outside every directory named is left out
// with why (linksStayInTrees). Other kinds of file
// (FIFOs, sockets, devices) are left out of a walk. A directory that
// cannot be read is reported and the walk goes on with the rest.
//
// Paths are UTF-8 strings in the tool. std::filesystem keeps them natively
// (bytes on POSIX, UTF-16 on Windows), so every conversion goes through
// u8path and u8string, which on POSIX pass the bytes through unchanged.
#include "batch/path_source.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "platform/directories.h"
#include "batch/file_names.h"
#include "platform/file_system.h"

namespace tool {
namespace fs = std::filesystem;
namespace {

fs::path pathOf(const std::string& name) { return fs::u8path(name); }

// A path found by the walk, with the platform's own separator throughout
// (on Windows "tree\sub\a.tif" also for "tree/"; on POSIX unchanged).
std::string nameOf(fs::path path) { return path.make_preferred().u8string(); }

// Whether a name ends in .tif or .tiff, in any case (ASCII letters only,
// whatever the locale).
bool hasTiffName(std::string_view name) {
    auto endsWith = [&](std::string_view suffix) {
        if (name.size() < suffix.size()) return false;
        std::string_view end = name.substr(name.size() - suffix.size());
        for (std::size_t i = 0; i < suffix.size(); ++i) {
            char c = end[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != suffix[i]) return false;
        }
        return true;
    };
    return endsWith(".tif") || endsWith(".tiff");
}

// The next line of the list into `line`, without its separator; false
// at the end of the list. A line longer than kLongestListLine keeps only
// that much, `tooLong` says so, and the rest of it is passed over unread
// into memory.
bool readListLine(std::istream& list, char separator, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    std::streambuf& bytes = *list.rdbuf();
    bool any = false;
    for (;;) {
        const int c = bytes.sbumpc();
        if (c == std::char_traits<char>::eof()) {
            list.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (static_cast<char>(c) == separator) return true;
        if (line.size() < kLongestListLine)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
}

}  // namespace

PathSource::PathSource(const InputOptions& options) : options_(options), listDone_(options.filesFrom.empty()) {
    if (!options.filesFrom.empty()) return;
    bool anyDirectory = false;
    if (options.recursive) {
        anyDirectory = std::any_of(options.files.begin(), options.files.end(),
                                   [](const std::string& file) { return isDirectory(file); });
    }
    if (!anyDirectory) knownTotal_ = options.files.size();
}

std::optional<InputItem> PathSource::next() {
    for (;;) {
        if (!walk_.empty()) {
            if (auto item = nextFromWalk()) return item;
            continue;
        }
        if (nextArgument_ < options_.files.size()) {
            const std::string& file = options_.files[nextArgument_++];
            if (options_.recursive && isDirectory(file)) {
                if (auto failure = enterDirectory(nameOf(pathOf(file)))) return failure;
                continue;
            }
            return InputItem{file, ""};
        }
        if (listDone_) return std::nullopt;
        if (auto item = nextFromList()) return item;
    }
}

// Opens a directory for the walk; an item only when it cannot be read.
std::optional<InputItem> PathSource::enterDirectory(const std::string& directory) {
    auto reader = std::make_unique<DirectoryReader>(directory);
    if (!reader->error().empty()) return InputItem{directory, "cannot read the directory: " + reader->error()};
    // Only a directory named is a tree; one met in the walk lies in one.
    if (options_.linksStayInTrees && walk_.empty()) {
        std::error_code error;
        fs::path tree = fs::canonical(pathOf(directory), error);
        if (!error) trees_.push_back(std::move(tree));
    }
    walk_.push_back(OpenDirectory{directory, std::move(reader)});
    return std::nullopt;
}

// Whether the file a link leads to, all links resolved, lies outside
// every tree named. A link that leads nowhere leads nowhere outside: it is
// passed on and fails to open.
bool PathSource::leadsOutOfTheTrees(const std::string& link) const {
    std::error_code error;
    fs::path target = fs::canonical(pathOf(link), error);
    if (error) return false;
    return std::none_of(trees_.begin(), trees_.end(), [&](const fs::path& tree) {
        auto [treeEnd, targetAt] = std::mismatch(tree.begin(), tree.end(), target.begin(), target.end());
        return treeEnd == tree.end();
    });
}

// The next wanted file of the innermost open directory; nullopt when that
// directory is done (closed) or an entry was a subdirectory (opened).
std::optional<InputItem> PathSource::nextFromWalk() {
    DirectoryReader& reader = *walk_.back().reader;
    while (reader.next(entry_)) {
        if (entry_.kind == EntryKind::kDirectory) {
            // `reader` dies when walk_ grows.
            if (auto failure = enterDirectory(entry_.path)) return failure;
            return std::nullopt;
        }
        if (!wanted(entry_)) continue;
        if (options_.linksStayInTrees && entry_.kind == EntryKind::kSymlink && leadsOutOfTheTrees(entry_.path))
            return InputItem{entry_.path,
                             "a symlink to a file outside the directories named (--follow-symlinks-out follows it)",
                             true};
        return InputItem{entry_.path, ""};
    }
    std::optional<InputItem> failure;
    if (!reader.error().empty())
        failure = InputItem{walk_.back().path, "cannot read the directory: " + reader.error()};
    walk_.pop_back();
    return failure;
}

bool PathSource::wanted(const DirectoryEntry& entry) const {
    if (!options_.allFiles && !hasTiffName(std::string_view(entry.path).substr(entry.nameStart))) return false;
    // The entry's kind comes from the directory itself; only a symlink
    // costs a stat, to see what it points to.
    if (entry.kind != EntryKind::kSymlink) return entry.kind == EntryKind::kRegularFile;
    LinkTarget target = linkTarget(entry.path);
    return target == LinkTarget::kRegularFile || target == LinkTarget::kMissing;  // dangling: passed on
}

std::optional<InputItem> PathSource::listFailure(const std::string& why) {
    listDone_ = true;
    return InputItem{options_.filesFrom, "cannot read the list of files: " + why};
}

// The list's next path; nullopt when the list has ended (listDone_) or a
// line named a directory to walk (opened).
std::optional<InputItem> PathSource::nextFromList() {
    if (!list_) {
        if (options_.filesFrom == "-") {
            std::ios_base::sync_with_stdio(false);  // no stdio below: let cin read in blocks
            list_ = &std::cin;
        } else {
            std::error_code error;
            if (fs::is_directory(pathOf(options_.filesFrom), error)) return listFailure("is a directory");
            listFile_ = std::make_unique<std::ifstream>(pathOf(options_.filesFrom), std::ios::binary);
            if (!*listFile_) return listFailure(std::strerror(errno));
            list_ = listFile_.get();
        }
    }
    const char separator = options_.nulSeparated ? '\0' : '\n';
    std::string line;
    bool tooLong = false;
    while (readListLine(*list_, separator, line, tooLong)) {
        const std::size_t number = ++listLines_;
        // The error names the line by its number: its text may be anything.
        if (tooLong)
            return InputItem{options_.filesFrom,
                             "line " + std::to_string(number) + " of the list is longer than " +
                                 std::to_string(kLongestListLine) + " bytes"};
        if (line.find('\0') != std::string::npos)
            return InputItem{options_.filesFrom, "line " + std::to_string(number) +
                                                     " of the list holds a NUL byte (--null separates names by NULs)"};
        line = pathFromList(std::move(line), number == 1);
        if (line.empty()) continue;
        if (options_.base64Names) {
            bool ok = false;
            std::string name = fromBase64(line, ok);
            if (!ok || name.empty()) return InputItem{line, "the list's line is not a name in base64"};
            line = std::move(name);
        }
        if (options_.recursive && isDirectory(line)) return enterDirectory(nameOf(pathOf(line)));
        return InputItem{line, ""};
    }
    if (list_->bad()) return listFailure(std::strerror(errno));
    listDone_ = true;
    return std::nullopt;
}

}  // namespace tool
