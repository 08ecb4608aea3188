// Where the tool writes: results to stdout, errors to stderr, and, on a
// terminal, a progress line for runs over many files.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tool {

class Console {
public:
    // `fileCount`: how many files the run goes through, for the progress line.
    explicit Console(std::size_t fileCount);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void out(std::string_view text);
    // "taglens: FILE: MESSAGE" on stderr.
    void error(const std::string& path, const std::string& message);
    // Counts one more file done. Once the run has taken about a second, and
    // only when stderr is a terminal, shows "N of M files" on stderr.
    void fileDone();

private:
    void clearProgress();

    std::size_t fileCount_;
    std::size_t filesDone_ = 0;
    bool showsProgress_;
    bool progressShown_ = false;
    std::size_t progressWidth_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace tool
