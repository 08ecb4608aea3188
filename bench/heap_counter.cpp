// malloc, calloc and realloc of this executable count what they hand out and
// pass on to the C library's own, found with dlsym(RTLD_NEXT). Shared
// libraries (libtaglens.so, libtiff) bind to these, so their allocations are
// counted too. dlsym itself may allocate before the real functions are
// known; it gets memory from a small static block that is never freed.
#include "heap_counter.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include <dlfcn.h>

namespace {

using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);

MallocFn realMalloc = nullptr;
CallocFn realCalloc = nullptr;
ReallocFn realRealloc = nullptr;
FreeFn realFree = nullptr;

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> bytes{0};

alignas(std::max_align_t) char bootstrap[16384];
std::size_t bootstrapUsed = 0;

bool fromBootstrap(const void* p) {
    return p >= static_cast<const void*>(bootstrap) && p < static_cast<const void*>(bootstrap + sizeof bootstrap);
}

void* bootstrapAllocate(std::size_t n) {
    const std::size_t aligned = (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    if (bootstrapUsed + aligned > sizeof bootstrap) return nullptr;
    void* p = bootstrap + bootstrapUsed;
    bootstrapUsed += aligned;
    return p;
}

void resolve() {
    static bool resolving = false;
    if (realFree != nullptr || resolving) return;
    resolving = true;
    realMalloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
    realCalloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
    realRealloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
    realFree = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
    resolving = false;
}

void count(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace

extern "C" void* malloc(std::size_t n) {
    resolve();
    if (realMalloc == nullptr) return bootstrapAllocate(n);
    count(n);
    return realMalloc(n);
}

extern "C" void* calloc(std::size_t items, std::size_t size) {
    resolve();
    if (realCalloc == nullptr) return bootstrapAllocate(items * size);  // static memory is zero
    count(items * size);
    return realCalloc(items, size);
}

extern "C" void* realloc(void* p, std::size_t n) {
    resolve();
    if (fromBootstrap(p)) {
        void* moved = malloc(n);
        const std::size_t available = static_cast<std::size_t>(bootstrap + sizeof bootstrap - static_cast<char*>(p));
        if (moved != nullptr) std::memcpy(moved, p, n < available ? n : available);
        return moved;
    }
    count(n);
    return realRealloc(p, n);
}

extern "C" void free(void* p) {
    if (p == nullptr || fromBootstrap(p)) return;
    resolve();
    realFree(p);
}

bench::HeapUse bench::heapUse() {
    return {allocations.load(std::memory_order_relaxed), bytes.load(std::memory_order_relaxed)};
}
