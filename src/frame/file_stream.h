// The open file as the reader sees it: a 32-bit position that the library
// keeps itself, reads through a small cache of 4 KiB blocks, and the rules
// for bytes that are not there. Platform-free; it reaches the file only
// through the platform interface.
//
// Runs of bytes (an entry's fields) are copied out of a cached block at
// once, and a reader can learn that the file ends before the position, so
// a table of entries past its end is passed without reading each of them.
// Both answer exactly as reading the same bytes one at a time would; a
// stream set to read byte at a time takes that slower way, so the two can
// be held against each other.
#pragma once

#include <cstdint>
#include <cstring>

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

    // `length` bytes from the position into `out`, exactly as `length`
    // calls of readByte read them: a byte that is not there reads as 0, and
    // since the position then stays, so does every byte after it.
    void read(std::uint8_t* out, std::uint32_t length) {
        if (const std::uint8_t* bytes = readInPlace(length)) {
            std::memcpy(out, bytes, length);
            return;
        }
        readSlow(out, length);
    }

    // `length` bytes read where they lie, when the recent block holds them
    // all: moves past them and returns them (valid until the next read).
    // Otherwise, and always when reading byte at a time, reads nothing and
    // returns nullptr.
    const std::uint8_t* readInPlace(std::uint32_t length) {
        std::uint32_t inBlock = position_ - recent_->start;
        if (byteAtATime_ || inBlock >= recent_->length || recent_->length - inBlock < length) return nullptr;
        position_ += length;
        return recent_->bytes + inBlock;
    }

    // True when the byte at the position is not there and no read failed:
    // the file ends at or before the position, so no byte from there up to
    // offset 0xFFFFFFFF is there either. The block at the position is
    // loaded as a read of its byte would load it. Always false when reading
    // byte at a time.
    bool pastTheEnd() {
        if (byteAtATime_ || position_ - recent_->start < recent_->length) return false;
        return !reach() && !readFailed_;
    }

    // Counts bytes that a reader knows are not there without asking for
    // them one by one (see pastTheEnd).
    void countMissing(std::uint64_t bytes) { missingBytes_ += bytes; }

    // Byte at a time: every read goes through readByte, nothing is read in
    // place and pastTheEnd never holds. The answers are the same, only
    // slower. The setting holds across calls and files.
    void setByteAtATime(bool on) { byteAtATime_ = on; }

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
    void readSlow(std::uint8_t* out, std::uint32_t length);
    // Makes the block that holds the position the recent one, loading it
    // when needed, as the first read of a byte there does. False when the
    // byte at the position is not there.
    bool reach();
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
    bool byteAtATime_ = false;
    std::uint64_t missingBytes_ = 0;
    std::uint64_t useClock_ = 0;
    Block blocks_[kBlockCount];
    Block* recent_ = &blocks_[0];
};

}  // namespace taglens
