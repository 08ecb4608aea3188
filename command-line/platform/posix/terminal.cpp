// Terminals on POSIX: isatty, write(2), and the ANSI sequence that erases
// the line.
#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace tool {
namespace {

int descriptorOf(Stream stream) { return stream == Stream::kOut ? STDOUT_FILENO : STDERR_FILENO; }

// Back to the start of the line and erase it.
constexpr std::string_view kClearLine = "\r\x1b[K";

}  // namespace

bool isTerminal(Stream stream) { return isatty(descriptorOf(stream)) == 1; }

void writeText(Stream stream, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(descriptorOf(stream), text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a closed pipe: nothing more to say
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void eraseLine(Stream stream, std::size_t /*width*/) { writeText(stream, kClearLine); }

}  // namespace tool
