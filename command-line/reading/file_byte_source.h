// A byte source over a file opened for reading only. The first block of
// the file is read once and kept, so that a small file (its header, its
// IFDs and their values) costs one read; reads elsewhere go to the file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/read_only_file.h"
#include "reading/byte_source.h"

namespace tool {

class FileByteSource final : public ByteSource {
public:
    // Null, with `error` saying why, when the file cannot be opened.
    static std::unique_ptr<FileByteSource> open(const std::string& path, std::string& error);

    std::uint64_t length() const override { return file_->length(); }
    bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override;

private:
    explicit FileByteSource(std::unique_ptr<ReadOnlyFile> file) : file_(std::move(file)) {}

    std::unique_ptr<ReadOnlyFile> file_;
    std::vector<std::uint8_t> head_;  // the file's first bytes
    bool headRead_ = false;
    bool headFailed_ = false;
};

}  // namespace tool
