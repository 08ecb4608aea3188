// What the tool asks the operating system about the files it is given, in
// the tool's own words, and the form of a path the library's exports take.
// Paths are UTF-8 inside the tool (on POSIX: the bytes the user gave); one
// file per platform implements this: posix/file_system.cpp and
// win32/file_system.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

// A path checked before use: empty `problem`, its size and when its data
// last changed, or what is wrong.
struct RegularFile {
    std::string problem;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;  // since 1970-01-01 00:00 UTC
};

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Whether `path` names a regular file, its size and modification time:
// "cannot open: <reason>", "is a directory" or "is not a regular file"
// when it does not.
RegularFile checkRegularFile(const std::string& path);

// "cannot open: <reason>" when the system will not open `path` for reading
// now; empty when it will.
std::string whyNotReadable(const std::string& path);

// "cannot open for update: <reason>" when the system will not open `path`
// for reading and writing now; empty when it will.
std::string whyNotWritable(const std::string& path);

// `path` as the exports take it (`bytes`), or why it cannot be given to
// them (`problem`, worded as "cannot open: ...").
struct LibraryPath {
    std::string bytes;
    std::string problem;
};
LibraryPath libraryPath(const std::string& path);

// A line of a --files-from list as a path. POSIX: the line as it is.
// Windows: without a CR before the line end, or a UTF-8 byte order mark
// at the start of the list (`firstLine`), and a line that is not UTF-8
// read in the ANSI code page.
std::string pathFromList(std::string line, bool firstLine);

}  // namespace tool
