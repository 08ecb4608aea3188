// The file-backed byte source, its kept first block and its window.
#include "tiff/file_byte_source.h"

#include <algorithm>
#include <cstring>

namespace tool {
namespace {

// Most TIFF files of a scanner or camera keep their IFDs at the start or
// are small: 64 KiB holds them, and costs one read. The window beyond is
// as large, so a file of many pages costs a read per 64 KiB.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::open(const std::string& path, std::string& error) {
    std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::open(path, error);
    if (!file) return nullptr;
    return std::unique_ptr<FileByteSource>(new FileByteSource(std::move(file)));
}

bool FileByteSource::load(Block& block, std::uint64_t offset) {
    const std::uint64_t length = file_->length();
    const std::size_t wanted =
        offset >= length ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, length - offset));
    block.loaded = false;
    block.offset = offset;
    block.bytes.resize(wanted);
    std::size_t got = 0;
    if (!file_->readAt(offset, wanted, block.bytes.data(), got)) return false;
    block.bytes.resize(got);
    block.toTheEnd = got < kBlockSize;
    block.loaded = true;
    return true;
}

bool FileByteSource::serve(const Block& block, std::uint64_t offset, std::size_t size, std::uint8_t* out,
                           std::size_t& arrived) {
    const std::uint64_t end = block.offset + block.bytes.size();
    if (!block.loaded || offset < block.offset || offset > end) return false;
    // Measured from the offset, so that an offset near 2^64 plus the size
    // cannot wrap into the block.
    if (size > end - offset && !block.toTheEnd) return false;
    arrived = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
    if (arrived > 0) std::memcpy(out, block.bytes.data() + (offset - block.offset), arrived);
    return true;
}

bool FileByteSource::read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) {
    if (!head_.loaded && !headFailed_) headFailed_ = !load(head_, 0);
    if (serve(head_, offset, size, out, arrived)) return true;
    if (offset >= file_->length()) {
        arrived = 0;
        return true;
    }
    if (serve(window_, offset, size, out, arrived)) return true;
    if (size > kBlockSize) return file_->readAt(offset, size, out, arrived);
    // The window starts at the block the range starts in, or at the range
    // itself when it would cross that block's end.
    std::uint64_t start = offset / kBlockSize * kBlockSize;
    if (offset + size > start + kBlockSize) start = offset;
    if (!load(window_, start)) return false;
    return serve(window_, offset, size, out, arrived);
}

}  // namespace tool
