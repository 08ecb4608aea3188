// Process usage on Linux: descriptors listed in /proc/self/fd, glibc's heap
// in use (mallinfo2), and resident pages from /proc/self/statm.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <malloc.h>
#include <unistd.h>

#include "process_usage.h"

namespace soak {

namespace fs = std::filesystem;

ProcessUsage measureProcessUsage() {
    ProcessUsage usage;
    usage.handles = 0;
    // The iterator's own descriptor is among those listed; it is there every
    // time, so it cancels out.
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        (void)fd;
        ++usage.handles;
    }
    usage.heapBytes = static_cast<std::int64_t>(mallinfo2().uordblks);
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    usage.residentBytes = resident * sysconf(_SC_PAGESIZE);
    return usage;
}

std::string handlesMeaning() { return "open descriptors (/proc/self/fd)"; }

bool nothingHolds(const std::string& path) {
    std::error_code error;
    const fs::path wanted = fs::canonical(path, error);
    if (error) return true;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        fs::path target = fs::read_symlink(fd.path(), error);
        if (!error && target == wanted) return false;
    }
    return true;
}

}  // namespace soak
