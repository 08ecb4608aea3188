// Counts heap allocations in this process, so a benchmark can report how
// many a call makes (the library makes none; libtiff's grow with the file).
#pragma once

#include <cstdint>

namespace bench {

struct HeapUse {
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;
};

// Allocations and bytes requested since the process started.
HeapUse heapUse();

}  // namespace bench
