// The file-backed byte source and its kept first block.
#include "reading/file_byte_source.h"

#include <algorithm>
#include <cstring>

namespace tool {
namespace {

// Most TIFF files of a scanner or camera keep their IFDs at the start or
// are small: 64 KiB holds them, and costs one read.
constexpr std::size_t kHeadSize = 64 * 1024;

}  // namespace

std::unique_ptr<FileByteSource> FileByteSource::open(const std::string& path, std::string& error) {
    std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::open(path, error);
    if (!file) return nullptr;
    return std::unique_ptr<FileByteSource>(new FileByteSource(std::move(file)));
}

bool FileByteSource::read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) {
    if (!headRead_) {
        headRead_ = true;
        head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kHeadSize, file_->length())));
        std::size_t got = 0;
        headFailed_ = !file_->readAt(0, head_.size(), head_.data(), got);
        head_.resize(headFailed_ ? 0 : got);
    }
    if (!headFailed_ && offset + size <= head_.size()) {
        std::memcpy(out, head_.data() + offset, size);
        arrived = size;
        return true;
    }
    if (offset >= file_->length()) {
        arrived = 0;
        return true;
    }
    return file_->readAt(offset, size, out, arrived);
}

}  // namespace tool
