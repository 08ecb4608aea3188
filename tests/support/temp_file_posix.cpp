// The process id that keeps temporary file names of parallel test runs
// apart, on POSIX.
#include "temp_file.h"

#include <unistd.h>

long tifftest::TempFile::processId() { return static_cast<long>(getpid()); }
