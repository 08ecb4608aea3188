// Process usage on Windows: GetProcessHandleCount, the bytes of busy blocks
// in every heap of the process (HeapWalk), and the working set
// (GetProcessMemoryInfo). Under Wine GetProcessHandleCount is a stub that
// reports 0 whatever is open, so nothingHolds proves a file free by opening
// it with share mode 0, which succeeds only when no handle holds it.
#include <vector>

#include <windows.h>
#include <psapi.h>

#include "process_usage.h"

namespace soak {

namespace {

std::int64_t heapBytesInUse() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    std::int64_t busy = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
        HeapUnlock(heap);
    }
    return busy;
}

}  // namespace

ProcessUsage measureProcessUsage() {
    ProcessUsage usage;
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0) usage.handles = handles;
    usage.heapBytes = heapBytesInUse();
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        usage.residentBytes = static_cast<std::int64_t>(counters.WorkingSetSize);
    return usage;
}

std::string handlesMeaning() {
    return "handles (GetProcessHandleCount, which reports 0 under Wine)";
}

bool nothingHolds(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace soak
