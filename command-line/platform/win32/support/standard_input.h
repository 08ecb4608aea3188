// The Windows program's standard input as the tool reads it (Windows only).
#pragma once

namespace tool {

// Puts standard input in binary mode: a --files-from list may hold NULs
// and Ctrl-Z bytes, and line ends are the list reader's business.
void readStandardInputAsBytes();

}  // namespace tool
