// What the soak program watches in its own process: open handles, heap in
// use and resident memory, measured by the operating system's own means.
// One implementation per platform (process_usage_posix.cpp,
// process_usage_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace soak {

struct ProcessUsage {
    std::int64_t handles = -1;        // -1: the platform cannot count them
    std::int64_t heapBytes = 0;       // allocated and not yet freed
    std::int64_t residentBytes = 0;
};

ProcessUsage measureProcessUsage();

// What `handles` counts, for the report ("open descriptors", ...).
std::string handlesMeaning();

// True when nothing in this process holds `path` open any more.
bool nothingHolds(const std::string& path);

}  // namespace soak
