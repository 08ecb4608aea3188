// Reading a whole file through the seven exports, in linear time: each IFD
// is reached from the one before it, not walked to from the first. The
// library holds one open file for the process, so the file is always closed
// again before readListing returns.
#include "reading/listing.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/file_system.h"
#include "reading/file_problems.h"
#include "reading/library_calls.h"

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

// Fills `entry` from the record, reusing the room its text already has.
void copyEntry(const TiffTagInfo& info, Entry& entry) {
    entry.tag = static_cast<std::uint32_t>(info.tag);
    entry.type = static_cast<std::uint32_t>(info.type);
    entry.count = static_cast<std::uint32_t>(info.count);
    entry.dataOffset = info.dataOffset;
    copyTagText(info.text, entry.text);
}

// The next slot of `entries`, which holds `used` filled ones: a slot left
// from an earlier IFD when there is one.
Entry& nextSlot(std::vector<Entry>& entries, std::size_t used) {
    if (used < entries.size()) return entries[used];
    return entries.emplace_back();
}

Header headerOf(const TiffHeaderInfo& info) {
    return Header{std::string(info.byteOrder, 2), info.version, info.firstIfdOffset,
                  static_cast<std::uint32_t>(info.firstIfdEntryCount)};
}

// Keeps every IFD, for readListing.
class WholeListing final : public ListingVisitor {
public:
    explicit WholeListing(Listing& listing) : listing_(listing) {}
    void header(const Header& header) override { listing_.header = header; }
    void ifd(const Ifd& ifd) override { listing_.ifds.push_back(ifd); }

private:
    Listing& listing_;
};

}  // namespace

std::uint64_t entryEnd(std::uint32_t ifdOffset, std::int32_t entryIndex) {
    return ifdOffset + kEntryCountSize + kEntrySize * static_cast<std::uint64_t>(entryIndex);
}

ListingEnd visitListing(const std::string& path, ListingVisitor& visitor, const ListingLimits& limits) {
    auto failure = [](std::string why) { return ListingEnd{std::move(why), false, 0}; };
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty() || OpenTIFF(kReserved, name.bytes.c_str()) != ResultOk)
        return failure(whyNotOpened(path));
    CloseOnExit closeFile;

    TiffHeaderInfo header{};
    std::int32_t status = GetHeader(kReserved, &header);
    if (status != ResultOk) return failure(whyHeaderRefused(status, header));
    visitor.header(headerOf(header));

    // 0 IFDs is a header whose first IFD offset is 0 (no IFD at all), or
    // a read that failed.
    std::int32_t ifdCount = GetIFDCount(kReserved);
    if (ifdCount == 0 && header.firstIfdOffset != 0) return failure("cannot read the IFD chain");

    // GetTag walks from the IFD its header record names. A record naming
    // IFD k reads IFD k's entries as IFD 1 and reaches IFD k + 1 as IFD 2 in
    // one link, so the listing costs one step per IFD instead of a walk from
    // the first. IFDs 1 to ifdCount are distinct, so that step never runs
    // into a loop. An IFD without entries reports no offset to step from:
    // the IFD after it is reached by a walk from the real header.
    TiffHeaderInfo here = header;
    bool hereNamesPrevious = true;
    TagRecord tag;
    // One Ifd for the whole file: its entries' strings are filled again for
    // each IFD rather than made anew.
    Ifd ifd;
    ListingEnd end;
    // At the bound, the entries so far go to the visitor and nothing more
    // is read; an IFD none of whose entries fit is not handed over.
    auto atBound = [&] { return limits.entries != 0 && end.entries == limits.entries; };
    auto cut = [&](std::size_t used) {
        end.truncated = true;
        ifd.entries.resize(used);
        if (used > 0) visitor.ifd(ifd);
        return end;
    };
    for (std::int32_t number = 1; number <= std::min(ifdCount, limits.ifds); ++number) {
        ifd.number = number;
        ifd.offset.reset();
        std::size_t used = 0;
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
            if (atBound()) return cut(used);
            copyEntry(tag, nextSlot(ifd.entries, used++));
            ++end.entries;
            for (std::int32_t index = 2; index <= entryCount; ++index) {
                if (atBound()) return cut(used);
                if (GetTag(kReserved, 1, index, &tag, &here) != ResultOk)
                    return failure(fmt::format("cannot read entry {} of IFD {}", index, number));
                copyEntry(tag, nextSlot(ifd.entries, used++));
                ++end.entries;
            }
        }
        ifd.entries.resize(used);
        visitor.ifd(ifd);
    }
    return end;
}

ListingResult readListing(const std::string& path, std::int32_t ifdLimit) {
    ListingResult result;
    WholeListing whole(result.listing);
    result.error = visitListing(path, whole, ListingLimits{ifdLimit, 0}).error;
    return result;
}

}  // namespace tool
