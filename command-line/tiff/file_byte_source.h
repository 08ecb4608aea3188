// A byte source over a file opened for reading only. The first block of
// the file is read once and kept, so that a small file (its header, its
// IFDs and their values) costs one read. Reads beyond it go through one
// more block, the last one read: a file's IFDs and their values mostly lie
// in order, so a file of many pages is read a block at a time rather than
// once for every IFD and every value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/read_only_file.h"
#include "tiff/byte_source.h"

namespace tool {

class FileByteSource final : public ByteSource {
public:
    // Null, with `error` saying why, when the file cannot be opened.
    static std::unique_ptr<FileByteSource> open(const std::string& path, std::string& error);

    std::uint64_t length() const override { return file_->length(); }
    bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override;

private:
    // Bytes of the file from `offset`, as one read gave them.
    struct Block {
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes;
        bool loaded = false;
        bool toTheEnd = false;  // the read stopped at the end of the file
    };

    explicit FileByteSource(std::unique_ptr<ReadOnlyFile> file) : file_(std::move(file)) {}
    bool load(Block& block, std::uint64_t offset);
    // Copies from `block` when it holds the range (or its part before the
    // end of the file).
    static bool serve(const Block& block, std::uint64_t offset, std::size_t size, std::uint8_t* out,
                      std::size_t& arrived);

    std::unique_ptr<ReadOnlyFile> file_;
    Block head_;    // the file's first bytes
    Block window_;  // the block read last, beyond the head
    bool headFailed_ = false;
};

}  // namespace tool
