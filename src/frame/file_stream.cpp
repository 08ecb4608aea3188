// Block cache and position keeping of the open file.
#include "frame/file_stream.h"

namespace taglens {

bool FileStream::open(const char* path, OpenMode mode) {
    beginCall();
    position_ = 0;
    open_ = platformOpen(path, mode, file_);
    return open_;
}

bool FileStream::close() {
    bool closed = platformClose(file_);
    open_ = false;
    file_ = PlatformFile{};
    beginCall();
    return closed;
}

void FileStream::beginCall() {
    for (Block& block : blocks_) forget(block);
    recent_ = &blocks_[0];
    readFailed_ = false;
    missingBytes_ = 0;
}

FileStream::Block* FileStream::load(std::uint32_t start) {
    Block* victim = nullptr;
    for (Block& block : blocks_) {
        if (block.valid && block.start == start) return &block;
        if (victim == nullptr || (victim->valid && (!block.valid || block.lastUse < victim->lastUse)))
            victim = &block;
    }
    forget(*victim);
    if (!platformSeek(file_, start)) {
        readFailed_ = true;
        return nullptr;
    }
    std::int32_t got = platformRead(file_, victim->bytes, kBlockSize);
    if (got < 0) {
        readFailed_ = true;
        return nullptr;
    }
    victim->valid = true;
    victim->start = start;
    victim->length = static_cast<std::uint32_t>(got);
    return victim;
}

bool FileStream::reach() {
    // Past the end of a block read short in this call: the file ends there,
    // and reading the block again would find the same end, so a file read
    // past its end (many entries in a few bytes) costs no lookup per byte.
    std::uint32_t inRecent = position_ - recent_->start;
    if (recent_->valid && inRecent < kBlockSize) return inRecent < recent_->length;
    Block* block = nullptr;
    if (open_ && !readFailed_) block = load(position_ & ~(kBlockSize - 1));
    if (block == nullptr) return false;
    block->lastUse = ++useClock_;
    recent_ = block;
    return position_ - block->start < block->length;
}

std::uint8_t FileStream::readByteSlow() {
    if (!reach()) {
        ++missingBytes_;
        return 0;
    }
    return recent_->bytes[position_++ - recent_->start];
}

void FileStream::readSlow(std::uint8_t* out, std::uint32_t length) {
    if (byteAtATime_) {
        for (std::uint32_t i = 0; i < length; ++i) out[i] = readByte();
        return;
    }
    while (length > 0) {
        std::uint32_t inBlock = position_ - recent_->start;
        if (inBlock < recent_->length) {
            // A block ends at most at offset 2^32, where the position wraps
            // to 0 as it does byte by byte.
            std::uint32_t n = recent_->length - inBlock < length ? recent_->length - inBlock : length;
            std::memcpy(out, recent_->bytes + inBlock, n);
            position_ += n;
            out += n;
            length -= n;
        } else if (!reach()) {
            // The position stays at a byte that is not there, so the rest
            // are read there too, and none of them is.
            std::memset(out, 0, length);
            missingBytes_ += length;
            return;
        }
    }
}

bool FileStream::write(const std::uint8_t* bytes, std::uint32_t length) {
    if (!open_ || !platformSeek(file_, position_)) return false;
    bool written = platformWrite(file_, bytes, length) == static_cast<std::int32_t>(length);
    // Whatever reached the file, cached copies of those bytes may be stale now.
    std::uint64_t end = static_cast<std::uint64_t>(position_) + length;
    for (Block& block : blocks_) {
        std::uint64_t blockEnd = static_cast<std::uint64_t>(block.start) + kBlockSize;
        if (block.valid && block.start < end && position_ < blockEnd) forget(block);
    }
    if (written) position_ += length;
    return written;
}

}  // namespace taglens
