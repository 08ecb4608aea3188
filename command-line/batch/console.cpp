// The tool's output. Everything goes through here so that the progress
// bar, drawn on stderr with a carriage return, is wiped before any other
// text lands on the terminal and never mixes with it.
#include "batch/console.h"

#include <fmt/core.h>

#include <algorithm>

#include "batch/file_names.h"
#include "platform/terminal.h"

namespace tool {
namespace {

using Clock = std::chrono::steady_clock;

// Runs shorter than this show no progress at all.
constexpr auto kProgressDelay = std::chrono::seconds(1);
// Redraw often enough to look alive, rarely enough to cost nothing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Stdout text is written once this much has gathered, even before a flush.
constexpr std::size_t kOutChunk = 64 * 1024;
constexpr int kProgressBarWidth = 24;

std::string duration(double seconds) {
    auto whole = static_cast<long long>(seconds + 0.5);
    if (whole >= 3600) return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

}  // namespace

Console::Console(std::optional<std::size_t> fileCount)
    : fileCount_(fileCount), showsProgress_(isTerminal(Stream::kErr)), errIsTerminal_(showsProgress_),
      outIsTerminal_(isTerminal(Stream::kOut)), start_(Clock::now()) {}

Console::~Console() {
    flush();
    clearProgress();
}

void Console::out(std::string_view text) {
    if (pending_.empty() && text.size() >= kOutChunk) {
        // A large piece goes out as it is, without a copy.
        if (outIsTerminal_) clearProgress();
        writeText(Stream::kOut, text);
        return;
    }
    pending_.append(text);
    if (pending_.size() >= kOutChunk) flush();
}

void Console::flush() {
    if (pending_.empty()) return;
    // The bar shares the line only when stdout is the same terminal.
    if (outIsTerminal_) clearProgress();
    writeText(Stream::kOut, pending_);
    pending_.clear();
}

void Console::error(const std::string& path, const std::string& message) {
    note(fmt::format("{}: {}", displayName(path, errIsTerminal_), message));
}

void Console::note(const std::string& text) {
    flush();
    clearProgress();
    writeText(Stream::kErr, fmt::format("taglens: {}\n", text));
}

void Console::fileDone() {
    ++filesDone_;
    if (!showsProgress_ || filesDone_ == fileCount_) return;
    auto now = Clock::now();
    // Also after text wiped the bar: drawn again at most every interval.
    bool drawnBefore = lastDrawn_ != Clock::time_point();
    if (now - start_ < kProgressDelay || (drawnBefore && now - lastDrawn_ < kRedrawInterval)) return;
    drawProgress(now);
}

std::string progressLine(std::size_t filesDone, std::optional<std::size_t> fileCount, double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(filesDone) / seconds : 0;
    if (!fileCount || *fileCount == 0)
        return fmt::format("{} files, {:.0f} files/s, {} so far", filesDone, rate, duration(seconds));
    const std::size_t done = std::min(filesDone, *fileCount);
    const double part = static_cast<double>(done) / static_cast<double>(*fileCount);
    const int filled = static_cast<int>(part * kProgressBarWidth);
    const double left = rate > 0 ? static_cast<double>(*fileCount - done) / rate : 0;
    return fmt::format("[{}{}] {} of {} files, {:.0f} files/s, {} left", std::string(filled, '#'),
                       std::string(kProgressBarWidth - filled, '.'), done, *fileCount, rate, duration(left));
}

void Console::totalKnown(std::size_t fileCount) {
    if (!fileCount_) fileCount_ = fileCount;
}

void Console::drawProgress(Clock::time_point now) {
    flush();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = "taglens: " + progressLine(filesDone_, fileCount_, seconds);
    clearProgress();
    writeText(Stream::kErr, line);
    progressWidth_ = line.size();
    progressShown_ = true;
    // From the end of the drawing: on a slow terminal (Wine's console takes
    // tens of milliseconds a write) the bar then costs at most a share of
    // the run, however long each drawing takes.
    lastDrawn_ = Clock::now();
}

void Console::clearProgress() {
    if (!progressShown_) return;
    eraseLine(Stream::kErr, progressWidth_);
    progressShown_ = false;
}

}  // namespace tool
