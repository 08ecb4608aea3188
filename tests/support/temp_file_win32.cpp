// The process id that keeps temporary file names of parallel test runs
// apart, on Windows.
#include "temp_file.h"

#include <process.h>

long tifftest::TempFile::processId() { return _getpid(); }
