// IFDs against the end of the file. Only counts and links are read raw, so
// a chain of thousands of IFDs costs two small reads each.
#include "reading/ifd_end_warnings.h"

#include <fmt/core.h>

#include <algorithm>
#include <memory>

#include "reading/check_context.h"
#include "reading/export_view.h"
#include "reading/file_byte_source.h"
#include "reading/raw_entries.h"
#include "reading/tiff_fields.h"

namespace tool {
namespace {

// The IFDs a warning walk visits at most, as a check does.
const std::size_t kMostIfds = CheckBudget{}.ifds;

std::uint64_t ifdSize(std::uint64_t entries) {
    return tiff::kEntryCountSize + tiff::kEntrySize * entries + tiff::kLinkSize;
}

void judge(std::vector<std::string>& warnings, std::int32_t number, std::uint64_t offset, std::uint64_t entries,
           std::uint64_t fileLength) {
    if (offset >= fileLength) {
        warnings.push_back(fmt::format("IFD {} at offset {} lies past the end of the file ({} bytes)", number,
                                       grouped(offset), grouped(fileLength)));
    } else if (offset + ifdSize(entries) > fileLength) {
        warnings.push_back(
            fmt::format("IFD {} at offset {} is cut by the end of the file: it needs {} bytes, "
                        "the file has {} from there",
                        number, grouped(offset), grouped(ifdSize(entries)), grouped(fileLength - offset)));
    }
}

// Walks `count` IFDs raw from the first, judging each.
std::vector<std::string> walk(const std::string& path, std::uint64_t firstIfd, std::int64_t count) {
    std::vector<std::string> warnings;
    std::string error;
    std::unique_ptr<FileByteSource> source = FileByteSource::open(path, error);
    if (!source) return warnings;  // the listing read it: nothing to add
    std::uint64_t offset = firstIfd;
    for (std::int64_t number = 1; number <= count && static_cast<std::size_t>(number) <= kMostIfds; ++number) {
        RawIfd ifd = readRawIfd(*source, offset, 0);
        if (ifd.readFailed) break;
        // A count cut by the end is judged as the library read it.
        judge(warnings, static_cast<std::int32_t>(number), offset, ifd.countWhole ? ifd.entryCount : 0,
              source->length());
        if (ifd.link == 0) break;
        offset = ifd.link;
    }
    return warnings;
}

}  // namespace

void IfdEndWatch::ifd(const Ifd& ifd) {
    ++ifds_;
    if (!ifd.offset) {
        offsetUnknown_ = true;
        return;
    }
    if (!offsetUnknown_) judge(warnings_, ifd.number, *ifd.offset, ifd.entries.size(), fileLength_);
}

std::vector<std::string> IfdEndWatch::warnings() const {
    return offsetUnknown_ ? walk(path_, firstIfd_, ifds_) : warnings_;
}

std::vector<std::string> ifdEndWarnings(const std::string& path, std::uint32_t ifdLimit) {
    ExportView view = readExportView(path, false);
    if (view.state != ExportState::kRead) return {};
    return walk(path, view.firstIfd.header.firstIfdOffset,
                std::min<std::int64_t>(view.ifdCount, static_cast<std::int64_t>(ifdLimit)));
}

}  // namespace tool
