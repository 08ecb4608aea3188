// IFDs against the end of the file. Only counts and links are read raw, so
// a chain of thousands of IFDs costs two small reads each.
#include "listing/ifd_end_warnings.h"

#include <fmt/core.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "platform/file_system.h"
#include "tiff/file_byte_source.h"
#include "tiff/message_numbers.h"
#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"

namespace tool {
namespace {

// The IFDs a warning walk visits at most, as a check does.
const std::size_t kMostIfds = kMostIfdsPerFile;

std::uint64_t ifdSize(const Layout& layout, std::uint64_t entries) {
    return addOrMax(layout.entryCountSize() + layout.linkSize(), multiplyOrMax(layout.entrySize(), entries));
}

void judge(std::vector<std::string>& warnings, const Layout& layout, std::int32_t number, std::uint64_t offset,
           std::uint64_t entries, std::uint64_t fileLength) {
    const std::uint64_t size = ifdSize(layout, entries);
    if (offset >= fileLength) {
        warnings.push_back(fmt::format("IFD {} at offset {} lies past the end of the file ({} bytes)", number,
                                       grouped(offset), grouped(fileLength)));
    } else if (size > fileLength - offset) {
        warnings.push_back(
            fmt::format("IFD {} at offset {} is cut by the end of the file: it needs {} bytes, "
                        "the file has {} from there",
                        number, grouped(offset), grouped(size), grouped(fileLength - offset)));
    }
}

// Walks `count` IFDs raw from the first, judging each.
std::vector<std::string> walk(ByteSource& source, const Layout& layout, std::uint64_t firstIfd, std::int64_t count) {
    std::vector<std::string> warnings;
    std::uint64_t offset = firstIfd;
    std::unordered_set<std::uint64_t> visited;  // a chain that loops is walked once round
    for (std::int64_t number = 1; number <= count && static_cast<std::size_t>(number) <= kMostIfds; ++number) {
        if (!visited.insert(offset).second) break;
        RawIfd ifd = readRawIfd(source, layout, offset, 0);
        if (ifd.readFailed) break;
        // A count cut by the end is judged as the library read it.
        judge(warnings, layout, static_cast<std::int32_t>(number), offset, ifd.countWhole ? ifd.entryCount : 0,
              source.length());
        if (ifd.link == 0) break;
        offset = ifd.link;
    }
    return warnings;
}

}  // namespace

std::string headerCutText(std::uint64_t fileLength) {
    if (fileLength >= tiff::kHeaderSize) return {};
    return fmt::format("the file ends after {} bytes, inside the {}-byte header: the first IFD offset is {}",
                       fileLength, tiff::kHeaderSize, fileLength <= 4 ? "missing" : "cut");
}

void IfdEndWatch::ifd(const Ifd& ifd) {
    ++ifds_;
    if (!ifd.offset) {
        offsetUnknown_ = true;
        return;
    }
    // Through the exports an IFD lists every entry its count claims; read
    // raw, only those the file holds, beside the count it claims.
    const std::uint64_t entries = std::max<std::uint64_t>(ifd.entries.size(), ifd.declaredEntries);
    if (!offsetUnknown_) judge(warnings_, layout_, ifd.number, *ifd.offset, entries, fileLength_);
}

std::vector<std::string> IfdEndWatch::warnings() const {
    if (std::string cut = headerCutText(fileLength_); !cut.empty()) return {cut};
    if (!offsetUnknown_) return warnings_;
    std::string error;
    std::unique_ptr<FileByteSource> source = FileByteSource::open(path_, error);
    return source ? walk(*source, layout_, firstIfd_, ifds_) : std::vector<std::string>{};
}

IfdEndWatch::IfdEndWatch(const std::string& path) : path_(path), fileLength_(checkRegularFile(path).size) {}

std::vector<std::string> ifdEndWarnings(const std::string& path, std::uint32_t ifdLimit) {
    std::string error;
    std::unique_ptr<FileByteSource> source = FileByteSource::open(path, error);
    return source ? ifdEndWarnings(*source, ifdLimit) : std::vector<std::string>{};
}

std::vector<std::string> ifdEndWarnings(ByteSource& source, std::uint32_t ifdLimit) {
    // A first IFD offset of 0 means no IFD; a header the file cuts, that
    // its offset is missing.
    FileHeader header = readFileHeader(source);
    if (header.state == FileHeader::State::kShort && source.length() >= 4) return {headerCutText(source.length())};
    if (header.state != FileHeader::State::kTiff || header.firstIfdOffset == 0) return {};
    return walk(source, header.layout, header.firstIfdOffset, ifdLimit);
}

std::string warningMessage(const std::vector<std::string>& warnings) {
    std::string message;
    for (const std::string& warning : warnings) message += (message.empty() ? "warning: " : "; ") + warning;
    return message;
}

}  // namespace tool
