// The open file as the reader sees it: a 32-bit position that the library
// keeps itself, reads through a small cache of 4 KiB blocks, and the rules
// for bytes that are not there. Platform-free; it reaches the file only
// through the platform interface.
#pragma once

#include <cstdint>

#include "frame/platform.h"

namespace taglens {

class FileStream {
public:
    static constexpr std::uint32_t kBlockSize = 4096;
    static constexpr int kBlockCount = 4;

    bool isOpen() const { return open_; }
    bool open(const char* path, OpenMode mode);
    // Closes the file; false when the platform reports a failed close. The
    // stream is closed afterwards either way.
    bool close();

    // Called at the start of every export: another program may have written
    // the file since the last call, so cached blocks are forgotten, and the
    // read-failure flag and the count of missing bytes start again.
    void beginCall();

    std::uint32_t position() const { return position_; }
    void seek(std::uint32_t offset) { position_ = offset; }
    // Relative seeks wrap at 32 bits like every other offset computation.
    void seekRelative(std::uint32_t distance) { position_ += distance; }

    // One byte at the position. A byte that is not there (past the end of
    // the file, or after a failed read) reads as 0 and leaves the position
    // where it is, as a read at the end of a file moves nothing.
    std::uint8_t readByte() {
        // A block not read in this call has length 0, so one test covers both.
        std::uint32_t inBlock = position_ - recent_->start;
        if (inBlock < recent_->length) {
            ++position_;
            return recent_->bytes[inBlock];
        }
        return readByteSlow();
    }

    // Writes to the file at the position, then brings the cache in line.
    // False when the seek fails or not every byte was written.
    bool write(const std::uint8_t* bytes, std::uint32_t length);

    // A platform read failed (not the end of the file) since beginCall.
    bool readFailed() const { return readFailed_; }
    // Bytes asked for since beginCall that were not there.
    std::uint64_t missingBytes() const { return missingBytes_; }

private:
    struct Block {
        bool valid = false;
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        std::uint64_t lastUse = 0;
        std::uint8_t bytes[kBlockSize];
    };

    std::uint8_t readByteSlow();
    Block* load(std::uint32_t start);
    // Marks a block as not read in this call: not valid, and no bytes.
    static void forget(Block& block) {
        block.valid = false;
        block.length = 0;
    }

    bool open_ = false;
    PlatformFile file_;
    std::uint32_t position_ = 0;
    bool readFailed_ = false;
    std::uint64_t missingBytes_ = 0;
    std::uint64_t useClock_ = 0;
    Block blocks_[kBlockCount];
    Block* recent_ = &blocks_[0];
};

}  // namespace taglens
