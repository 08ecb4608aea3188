// The tool's output. Everything goes through here so that the progress
// line, drawn on stderr with a carriage return, is wiped before any other
// text lands on the terminal and never mixes with it.
#include "console.h"

#include <fmt/core.h>

#include "terminal.h"

namespace tool {
namespace {

using Clock = std::chrono::steady_clock;

// Runs shorter than this show no progress at all.
constexpr auto kProgressDelay = std::chrono::seconds(1);
// Redraw often enough to look alive, rarely enough to cost nothing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

Console::Console(std::size_t fileCount)
    : fileCount_(fileCount), showsProgress_(isTerminal(Stream::kErr)), start_(Clock::now()) {}

Console::~Console() { clearProgress(); }

void Console::out(std::string_view text) {
    clearProgress();
    writeText(Stream::kOut, text);
}

void Console::error(const std::string& path, const std::string& message) {
    clearProgress();
    writeText(Stream::kErr, fmt::format("taglens: {}: {}\n", path, message));
}

void Console::fileDone() {
    ++filesDone_;
    if (!showsProgress_ || filesDone_ == fileCount_) return;
    auto now = Clock::now();
    if (now - start_ < kProgressDelay || (progressShown_ && now - lastDrawn_ < kRedrawInterval)) return;
    clearProgress();
    std::string progress = fmt::format("taglens: {} of {} files", filesDone_, fileCount_);
    writeText(Stream::kErr, progress);
    progressWidth_ = progress.size();
    progressShown_ = true;
    lastDrawn_ = now;
}

void Console::clearProgress() {
    if (!progressShown_) return;
    eraseLine(Stream::kErr, progressWidth_);
    progressShown_ = false;
}

}  // namespace tool
