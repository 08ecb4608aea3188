// The tool's two output streams as the platform has them: whether one is a
// terminal, and writing text to it. Text is UTF-8 with "\n" line ends;
// posix/terminal.cpp writes it as it is, win32/terminal.cpp with the line
// ends and the console writing Windows programs use.
#pragma once

#include <cstddef>
#include <string_view>

namespace tool {

enum class Stream { kOut, kErr };

// Whether the stream is a terminal (a console window on Windows), not a
// file or a pipe.
bool isTerminal(Stream stream);

// Writes all of `text` at once, unbuffered, so that text on stdout and
// stderr reaches a shared terminal in the order it was written. A closed
// pipe ends the write quietly.
void writeText(Stream stream, std::string_view text);

// Wipes the terminal line the cursor is on, which holds `width` characters
// written without a line end, and moves to its start.
void eraseLine(Stream stream, std::size_t width);

}  // namespace tool
