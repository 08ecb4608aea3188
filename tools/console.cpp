// The tool's output. Everything goes through here so that the progress
// line, drawn on stderr with a carriage return, is wiped before any other
// text lands on the terminal and never mixes with it.
#include "console.h"

#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>

namespace tool {
namespace {

using Clock = std::chrono::steady_clock;

// Runs shorter than this show no progress at all.
constexpr auto kProgressDelay = std::chrono::seconds(1);
// Redraw often enough to look alive, rarely enough to cost nothing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Back to the start of the line and erase it.
constexpr std::string_view kClearLine = "\r\x1b[K";

}  // namespace

Console::Console(std::size_t fileCount)
    : fileCount_(fileCount), showsProgress_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

Console::~Console() { clearProgress(); }

void Console::out(std::string_view text) {
    clearProgress();
    write(STDOUT_FILENO, text);
}

void Console::error(const std::string& path, const std::string& message) {
    clearProgress();
    write(STDERR_FILENO, fmt::format("taglens: {}: {}\n", path, message));
}

void Console::fileDone() {
    ++filesDone_;
    if (!showsProgress_ || filesDone_ == fileCount_) return;
    auto now = Clock::now();
    if (now - start_ < kProgressDelay || (progressShown_ && now - lastDrawn_ < kRedrawInterval)) return;
    write(STDERR_FILENO, fmt::format("{}taglens: {} of {} files", kClearLine, filesDone_, fileCount_));
    progressShown_ = true;
    lastDrawn_ = now;
}

void Console::clearProgress() {
    if (!progressShown_) return;
    write(STDERR_FILENO, kClearLine);
    progressShown_ = false;
}

// Unbuffered, so that stdout and stderr reach a shared terminal in the
// order they were written.
void Console::write(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a closed pipe: nothing more to say
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace tool
