// The process id that keeps temporary file names of parallel test runs apart.
#include "temp_file.h"

#if defined(_WIN32)
#include <process.h>
long tifftest::TempFile::processId() { return _getpid(); }
#else
#include <unistd.h>
long tifftest::TempFile::processId() { return static_cast<long>(getpid()); }
#endif
