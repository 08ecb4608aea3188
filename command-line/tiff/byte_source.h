// Where the tool's own reading of a file gets its bytes: a small interface
// (the file's length, n bytes at an offset) so that the readers above it
// work the same on a file and, in tests, on bytes in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tool {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t length() const = 0;
    // Reads up to `size` bytes at `offset` into `out` and returns how many
    // arrived: fewer only at the end of the file. False when the read failed.
    virtual bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) = 0;
};

// Bytes held in memory, for tests and for files already read.
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t length() const override { return bytes_.size(); }
    bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override {
        arrived = 0;
        if (offset >= bytes_.size()) return true;
        arrived = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
        std::memcpy(out, bytes_.data() + offset, arrived);
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tool
