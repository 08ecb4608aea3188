// Terminals on Windows. Lines end with CRLF, as Windows programs write them
// to consoles and to redirected files. A console window gets its text as
// UTF-16 through WriteConsoleW, so that every character shows whatever the
// console's code page; files and pipes get the UTF-8 bytes.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/terminal.h"
#include "platform/win32/support/windows_text.h"

namespace tool {
namespace {

// Text goes out in pieces of at most this much: older consoles refuse a
// much larger WriteConsoleW.
constexpr std::size_t kLargestConsoleWrite = 1 << 16;

struct StreamHandle {
    HANDLE handle;
    bool console;
};

StreamHandle handleOf(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return {handle, GetConsoleMode(handle, &mode) != 0};
}

StreamHandle streamHandle(Stream stream) {
    static const StreamHandle out = handleOf(STD_OUTPUT_HANDLE);
    static const StreamHandle err = handleOf(STD_ERROR_HANDLE);
    return stream == Stream::kOut ? out : err;
}

// Copied a line at a time: listings run to tens of megabytes, and a copy
// a character at a time was most of the tool's work for them.
std::string withCrlf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) {
            out.append(text.substr(from));
            break;
        }
        out.append(text.substr(from, end - from)).append("\r\n");
        from = end + 1;
    }
    return out;
}

void writeConsole(HANDLE console, const std::wstring& text) {
    for (std::size_t done = 0; done < text.size();) {
        DWORD written = 0;
        auto chunk = static_cast<DWORD>(std::min(text.size() - done, kLargestConsoleWrite));
        if (!WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) return;
        done += written;
    }
}

void writeFile(HANDLE file, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        DWORD written = 0;
        auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kLargestConsoleWrite));
        // A closed pipe fails the write: nothing more to say.
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return;
        done += written;
    }
}

}  // namespace

bool isTerminal(Stream stream) { return streamHandle(stream).console; }

void writeText(Stream stream, std::string_view text) {
    StreamHandle out = streamHandle(stream);
    if (out.handle == nullptr || out.handle == INVALID_HANDLE_VALUE || text.empty()) return;
    std::string bytes = withCrlf(text);
    if (out.console)
        writeConsole(out.handle, utf16(bytes));
    else
        writeFile(out.handle, bytes);
}

// Consoles before Windows 10 do not know ANSI sequences: overwrite with
// spaces instead.
void eraseLine(Stream stream, std::size_t width) { writeText(stream, "\r" + std::string(width, ' ') + "\r"); }

}  // namespace tool
