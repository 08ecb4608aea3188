// Reading a descriptor at an offset until the bytes asked for have come
// or the file ends: what the read-only file and the file fix holds share.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace tool {

// `arrived` says how many came (fewer only at the end of the file); false
// when a read failed.
inline bool readAtOffset(int fd, std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) {
    arrived = 0;
    while (arrived < size) {
        ssize_t got = pread(fd, out + arrived, size - arrived, static_cast<off_t>(offset + arrived));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        arrived += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace tool
