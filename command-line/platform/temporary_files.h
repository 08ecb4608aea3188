// The file a long output is spooled to (batch/output_spool.h). One file
// per platform makes it (posix/temporary_files.cpp,
// win32/temporary_files.cpp).
#pragma once

#include <cstdio>

namespace tool {

// A new, empty, anonymous file in the temporary directory ($TMPDIR or
// /tmp; on Windows the user's temporary folder), open for reading and
// writing in binary. The system removes it when it is closed, or when the
// process ends however it ends, so none outlives the tool. Null when no
// such file can be made.
std::FILE* openSpoolFile();

}  // namespace tool
