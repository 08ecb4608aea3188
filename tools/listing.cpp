// Reading a whole file through the seven exports, in linear time: each IFD
// is reached from the one before it, not walked to from the first. The
// library holds one open file for the process, so the file is always closed
// again before readListing returns.
#include "listing.h"

#include <fmt/core.h>

#include <algorithm>

#include "file_problems.h"
#include "file_system.h"
#include "library_calls.h"

namespace tool {
namespace {

// TIFF layout: an IFD starts with a 2-byte entry count, then 12-byte entries.
constexpr std::uint64_t kEntryCountSize = 2;
constexpr std::uint64_t kEntrySize = 12;

// Closes the file OpenTIFF opened, however the listing ends. A failed
// close of a file opened for reading changes nothing that was read.
struct CloseOnExit {
    ~CloseOnExit() { CloseTIFF(kReserved); }
};

Entry entryOf(const TiffTagInfo& info) {
    return Entry{static_cast<std::uint32_t>(info.tag), static_cast<std::uint32_t>(info.type),
                 static_cast<std::uint32_t>(info.count), info.dataOffset, tagText(info)};
}

Header headerOf(const TiffHeaderInfo& info) {
    return Header{std::string(info.byteOrder, 2), info.version, info.firstIfdOffset,
                  static_cast<std::uint32_t>(info.firstIfdEntryCount)};
}

}  // namespace

std::uint64_t entryEnd(std::uint32_t ifdOffset, std::int32_t entryIndex) {
    return ifdOffset + kEntryCountSize + kEntrySize * static_cast<std::uint64_t>(entryIndex);
}

ListingResult readListing(const std::string& path, std::int32_t ifdLimit) {
    ListingResult result;
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty() || OpenTIFF(kReserved, name.bytes.c_str()) != ResultOk) {
        result.error = whyNotOpened(path);
        return result;
    }
    CloseOnExit closeFile;

    TiffHeaderInfo header{};
    std::int32_t status = GetHeader(kReserved, &header);
    if (status != ResultOk) {
        result.error = whyHeaderRefused(status, header);
        return result;
    }
    result.listing.header = headerOf(header);

    // 0 IFDs is a header whose first IFD offset is 0 (no IFD at all), or
    // a read that failed.
    std::int32_t ifdCount = GetIFDCount(kReserved);
    if (ifdCount == 0 && header.firstIfdOffset != 0) {
        result.error = "cannot read the IFD chain";
        return result;
    }

    // GetTag walks from the IFD its header record names. A record naming
    // IFD k reads IFD k's entries as IFD 1 and reaches IFD k + 1 as IFD 2 in
    // one link, so the listing costs one step per IFD instead of a walk from
    // the first. IFDs 1 to ifdCount are distinct, so that step never runs
    // into a loop. An IFD without entries reports no offset to step from:
    // the IFD after it is reached by a walk from the real header.
    TiffHeaderInfo here = header;
    bool hereNamesPrevious = true;
    TagRecord tag;
    for (std::int32_t number = 1; number <= std::min(ifdCount, ifdLimit); ++number) {
        Ifd ifd;
        ifd.number = number;
        std::int32_t firstEntry;
        if (number == 1) {
            ifd.offset = header.firstIfdOffset;
            firstEntry = GetTag(kReserved, 1, 1, &tag, &header);
        } else if (hereNamesPrevious) {
            firstEntry = GetTag(kReserved, 2, 1, &tag, &here);
        } else {
            firstEntry = GetTag(kReserved, number, 1, &tag, &header);
        }
        hereNamesPrevious = firstEntry == ResultOk;
        if (firstEntry == ResultOk) {
            ifd.offset = tag.ifdOffset;
            here.firstIfdOffset = tag.ifdOffset;
            here.firstIfdEntryCount = tag.ifdEntryCount;
            std::int32_t entryCount = tag.ifdEntryCount;
            ifd.entries.reserve(static_cast<std::size_t>(entryCount));
            ifd.entries.push_back(entryOf(tag));
            for (std::int32_t index = 2; index <= entryCount; ++index) {
                if (GetTag(kReserved, 1, index, &tag, &here) != ResultOk) {
                    result.error = fmt::format("cannot read entry {} of IFD {}", index, number);
                    return result;
                }
                ifd.entries.push_back(entryOf(tag));
            }
        }
        result.listing.ifds.push_back(std::move(ifd));
    }
    return result;
}

}  // namespace tool
