// The spool's file on POSIX: std::tmpfile's, which has no name from the
// start, so the system removes it however the tool ends.
#include "platform/temporary_files.h"

namespace tool {

std::FILE* openSpoolFile() { return std::tmpfile(); }

}  // namespace tool
