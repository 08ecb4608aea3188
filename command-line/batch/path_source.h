// The paths a batch goes through, one at a time, as they are found: the
// FILE arguments, directories walked with --recursive, and the lines of a
// --files-from list. Nothing is collected ahead, so a list or a tree of
// millions of files starts at once and takes no memory for what is to come.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/directories.h"

namespace tool {

struct InputOptions {
    std::vector<std::string> files;  // FILE arguments
    bool recursive = false;          // walk directories among them
    bool allFiles = false;           // in walked directories, every regular file, not only .tif/.tiff
    std::string filesFrom;           // a list of paths, "-" for stdin; empty for none
    bool nulSeparated = false;       // the list is separated by NUL bytes, not newlines
    bool base64Names = false;        // each line of the list is a name in base64
    // In a walk, a symlink to a file outside every directory named (on the
    // command line or in the list) is left out, with why: for a command
    // that writes, so that its writes stay in the trees the user named.
    bool linksStayInTrees = false;
};

// The longest line of a --files-from list: room for the longest path of
// any system (32,767 UTF-16 units on Windows are at most 98,301 bytes of
// UTF-8), so that a list without line ends costs no more than this.
constexpr std::size_t kLongestListLine = 128 * 1024;

// One path to work on, or why part of the input could not be read (a
// directory of the walk, or the list itself); such an input counts as a
// failed file.
struct InputItem {
    std::string path;
    std::string error;
    bool leftOut = false;  // not a failure: the walk does not take the path, `error` says why
};

class PathSource {
public:
    explicit PathSource(const InputOptions& options);
    PathSource(const PathSource&) = delete;
    PathSource& operator=(const PathSource&) = delete;

    // The next path, in order: each FILE argument (a directory's files in
    // the order the directory gives them), then the list's lines.
    std::optional<InputItem> next();

    // How many paths there will be, when that is known without reading
    // ahead: FILE arguments only, none of them a directory to walk.
    std::optional<std::size_t> knownTotal() const { return knownTotal_; }

private:
    std::optional<InputItem> nextFromWalk();
    std::optional<InputItem> nextFromList();
    std::optional<InputItem> listFailure(const std::string& why);
    std::optional<InputItem> enterDirectory(const std::string& directory);
    bool wanted(const DirectoryEntry& entry) const;
    bool leadsOutOfTheTrees(const std::string& link) const;

    const InputOptions& options_;
    std::size_t nextArgument_ = 0;
    struct OpenDirectory {
        std::string path;  // as the walk names it
        std::unique_ptr<DirectoryReader> reader;
    };
    std::vector<OpenDirectory> walk_;  // innermost last
    std::vector<std::filesystem::path> trees_;  // the directories named, resolved (linksStayInTrees)
    DirectoryEntry entry_;             // the walk's last entry, its room kept for the next
    std::unique_ptr<std::ifstream> listFile_;
    std::istream* list_ = nullptr;
    bool listDone_ = false;
    std::size_t listLines_ = 0;
    std::optional<std::size_t> knownTotal_;
};

}  // namespace tool
