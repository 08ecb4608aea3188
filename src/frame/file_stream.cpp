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

std::uint8_t FileStream::readByteSlow() {
    // Past the end of a block read short in this call: the file ends there,
    // and reading the block again would find the same end.
    if (recent_->valid && position_ - recent_->start < kBlockSize) {
        ++missingBytes_;
        return 0;
    }
    Block* block = nullptr;
    if (open_ && !readFailed_) block = load(position_ & ~(kBlockSize - 1));
    if (block == nullptr) {
        ++missingBytes_;
        return 0;
    }
    block->lastUse = ++useClock_;
    recent_ = block;
    std::uint32_t inBlock = position_ - block->start;
    if (inBlock >= block->length) {
        ++missingBytes_;
        return 0;
    }
    ++position_;
    return block->bytes[inBlock];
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
