// Where the tool writes: results to stdout, errors and the closing summary
// to stderr, and, on a terminal, a progress bar for runs over many files.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

// The progress bar's text after "taglens: ": with a total "[###.....] 40 of
// 100 files, 20 files/s, 0:03 left", without one "40 files, 20 files/s,
// 0:02 so far".
std::string progressLine(std::size_t filesDone, std::optional<std::size_t> fileCount, double seconds);

class Console {
public:
    // `fileCount`: how many files the run goes through, when known, for
    // the progress bar.
    explicit Console(std::optional<std::size_t> fileCount);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Stdout text, held until flush() or any stderr text, so that a batch
    // writes in large pieces and a terminal still sees the two streams in
    // the order they were written.
    void out(std::string_view text);
    void flush();
    // "taglens: FILE: MESSAGE" on stderr; on a terminal, FILE with its
    // control characters escaped.
    void error(const std::string& path, const std::string& message);
    // "taglens: TEXT" on stderr.
    void note(const std::string& text);
    // Counts one more file done. Once the run has taken about a second, and
    // only when stderr is a terminal, shows a progress bar on stderr: files
    // done (of how many, when known), files per second, time left.
    void fileDone();
    // The run's number of files, learnt part-way (a walk that has ended
    // ahead of the work): from then on the bar shows the share and the
    // time left. A number known from the start stays.
    void totalKnown(std::size_t fileCount);

private:
    void clearProgress();
    void drawProgress(std::chrono::steady_clock::time_point now);

    std::optional<std::size_t> fileCount_;
    std::size_t filesDone_ = 0;
    std::string pending_;
    bool showsProgress_;
    bool errIsTerminal_;  // names in messages are escaped (batch/file_names.h)
    bool outIsTerminal_;
    bool progressShown_ = false;
    std::size_t progressWidth_ = 0;  // characters of the progress line shown
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace tool
