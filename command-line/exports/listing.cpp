// Reading a whole file through the seven exports, in linear time: each IFD
// is reached from the one before it, not walked to from the first. The
// library holds one open file for the process, so the file is always closed
// again before readListing returns.
#include "exports/listing.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/file_system.h"
#include "exports/export_view.h"
#include "exports/file_problems.h"
#include "tiff/file_byte_source.h"
#include "tiff/inventory_reader.h"
#include "tiff/raw_listing.h"
#include "exports/library_calls.h"

namespace tool {
namespace {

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
    entry.libraryCount = entry.count;
    entry.dataOffset = info.dataOffset;
    copyTagText(info.text, entry.text);
}

// The next slot of `entries`, which holds `used` filled ones: a slot left
// from an earlier IFD when there is one.
Entry& nextSlot(std::vector<Entry>& entries, std::size_t used) {
    if (used < entries.size()) return entries[used];
    return entries.emplace_back();
}

}  // namespace

Header headerOf(const TiffHeaderInfo& info) {
    Header header;
    header.byteOrder.assign(info.byteOrder, 2);
    header.version = info.version;
    header.firstIfdOffset = info.firstIfdOffset;
    header.firstIfdEntryCount = static_cast<std::uint32_t>(info.firstIfdEntryCount);
    return header;
}

namespace {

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

namespace {

// IFDs read per turn of an inventory: the library's turn reopens the file
// and counts the chain again, so a turn takes many.
constexpr std::int32_t kIfdsPerTurn = 1024;

// Opens the file for the library and reads what GetTag needs: the header
// (kept in `header`) and the chain's count. "" or why not; `refused` says
// whether GetHeader refused the header.
std::string openForTags(const std::string& path, TiffHeaderInfo& header, std::int32_t& ifdCount,
                        bool* refused = nullptr) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty() || OpenTIFF(kReserved, name.bytes.c_str()) != ResultOk) return whyNotOpened(path);
    header = TiffHeaderInfo{};
    std::int32_t status = GetHeader(kReserved, &header);
    if (refused) *refused = status != ResultOk;
    if (status != ResultOk) return whyHeaderRefused(status, header);
    // 0 IFDs is a header whose first IFD offset is 0 (no IFD at all), or
    // a read that failed.
    ifdCount = GetIFDCount(kReserved);
    if (ifdCount == 0 && header.firstIfdOffset != 0) return "cannot read the IFD chain";
    return "";
}

// The library's entries of a sub-IFD, through a header record naming it,
// with the values the raw reader gave kept beside them; then its own.
std::string listSubIfd(Ifd& sub, TagRecord& tag) {
    if (sub.listedAs.empty() && sub.declaredEntries > 0) {
        TiffHeaderInfo record{};
        record.firstIfdOffset = *sub.offset;
        record.firstIfdEntryCount = static_cast<std::int32_t>(sub.declaredEntries);
        const std::size_t rawEntries = sub.entries.size();  // the raw reader's, with the file's counts
        for (std::uint32_t index = 1; index <= sub.declaredEntries; ++index) {
            if (GetTag(kReserved, 1, static_cast<std::int32_t>(index), &tag, &record) != ResultOk)
                return fmt::format("cannot read entry {} of the sub-IFD at offset {}", index, *sub.offset);
            Entry& entry = nextSlot(sub.entries, index - 1);
            EntryValues values = std::move(entry.values);
            const std::uint64_t fileCount = entry.count;  // the raw reader's
            copyEntry(tag, entry);
            entry.values = std::move(values);
            if (index - 1 < rawEntries) entry.count = fileCount;
        }
    }
    for (Ifd& inner : sub.subIfds) {
        std::string error = listSubIfd(inner, tag);
        if (!error.empty()) return error;
    }
    return "";
}

// Reads the chain's IFDs in order through GetTag. GetTag walks from the
// IFD its header record names. A record naming IFD k reads IFD k's entries
// as IFD 1 and reaches IFD k + 1 as IFD 2 in one link, so the listing
// costs one step per IFD instead of a walk from the first. IFDs 1 to
// ifdCount are distinct, so that step never runs into a loop. An IFD
// without entries reports no offset to step from: the IFD after it is
// reached by a walk from the real header. At the entry bound the IFD it
// falls in keeps the entries up to it, and no entry after it is read.
class ChainReader {
public:
    ChainReader(const TiffHeaderInfo& header, const ListingLimits& limits, ListingEnd& end)
        : header_(header), here_(header), limits_(limits), end_(end) {}

    // IFD `number` (the one after the last read, or 1) into `ifd`; "" or
    // why not. At the bound, end.truncated is set.
    std::string read(std::int32_t number, Ifd& ifd) {
        ifd.number = number;
        ifd.offset.reset();
        ifd.subIfds.clear();
        std::size_t used = 0;
        std::int32_t firstEntry;
        if (number == 1) {
            ifd.offset = header_.firstIfdOffset;
            firstEntry = GetTag(kReserved, 1, 1, &tag_, &header_);
        } else if (hereNamesPrevious_) {
            firstEntry = GetTag(kReserved, 2, 1, &tag_, &here_);
        } else {
            firstEntry = GetTag(kReserved, number, 1, &tag_, &header_);
        }
        hereNamesPrevious_ = firstEntry == ResultOk;
        if (firstEntry == ResultOk) {
            ifd.offset = tag_.ifdOffset;
            here_.firstIfdOffset = tag_.ifdOffset;
            here_.firstIfdEntryCount = tag_.ifdEntryCount;
            std::int32_t entryCount = tag_.ifdEntryCount;
            for (std::int32_t index = 1; index <= entryCount && !(end_.truncated = atBound()); ++index) {
                if (index > 1 && GetTag(kReserved, 1, index, &tag_, &here_) != ResultOk)
                    return fmt::format("cannot read entry {} of IFD {}", index, number);
                copyEntry(tag_, nextSlot(ifd.entries, used++));
                ++end_.entries;
            }
        }
        ifd.entries.resize(used);
        return "";
    }

    // The sub-IFDs' entries through GetTag, beside the values they hold.
    std::string listSubIfds(Ifd& ifd) {
        for (Ifd& sub : ifd.subIfds) {
            std::string error = listSubIfd(sub, tag_);
            if (!error.empty()) return error;
        }
        return "";
    }

private:
    bool atBound() const { return limits_.entries != 0 && end_.entries == limits_.entries; }

    TiffHeaderInfo header_;
    TiffHeaderInfo here_;
    bool hereNamesPrevious_ = true;
    TagRecord tag_;
    const ListingLimits& limits_;
    ListingEnd& end_;
};

}  // namespace

ListingEnd visitListing(const std::string& path, ListingVisitor& visitor, const ListingLimits& limits,
                        Inventory wanted) {
    auto failure = [](std::string why) { return ListingEnd{std::move(why), false, 0}; };
    TiffHeaderInfo header{};
    std::int32_t ifdCount = 0;
    bool refused = false;
    std::string error = openForTags(path, header, ifdCount, &refused);
    CloseOnExit closeFile;
    if (refused) {
        CloseTIFF(kReserved);
        OwnReading own = readItself(path, error);
        if (own.source) return visitRawListing(*own.source, own.header, visitor, limits, wanted);
        error = own.error;
    }
    if (!error.empty()) return failure(error);
    visitor.header(headerOf(header));
    std::int32_t last = std::min(ifdCount, limits.ifds);
    ListingEnd end;
    InventoryReader raw(kClassicLittleEndian, header.firstIfdOffset, ifdCount, wanted == Inventory::kSubIfdsAndValues);
    // The raw reader's turns come with the library's file closed.
    auto openRaw = [&]() -> std::unique_ptr<FileByteSource> {
        CloseTIFF(kReserved);
        return FileByteSource::open(path, error);
    };

    if (wanted != Inventory::kSubIfdsAndValues) {
        // Without values the raw reader goes first, over the whole chain:
        // what it keeps (the sub-IFDs) is small, and the library then reads
        // the chain once. Each reopening counts the chain again.
        std::map<std::int32_t, std::vector<Ifd>> subIfds;
        if (wanted == Inventory::kSubIfds && last > 0) {
            std::unique_ptr<FileByteSource> source = openRaw();
            if (!source) return failure(error);
            subIfds = raw.subIfds(*source, 1, last);
            source.reset();
            error = openForTags(path, header, ifdCount);
            if (!error.empty()) return failure(error);
        }
        ChainReader chain(header, limits, end);
        // One Ifd for the whole file, whose entries' strings are filled again for each IFD.
        Ifd ifd;
        for (std::int32_t number = 1; number <= last; ++number) {
            error = chain.read(number, ifd);
            if (!error.empty()) return failure(error);
            auto found = subIfds.find(number);
            if (found != subIfds.end()) {
                ifd.subIfds = std::move(found->second);
                error = chain.listSubIfds(ifd);
                if (!error.empty()) return failure(error);
            }
            // The IFD the bound falls in is the last, handed over only with an entry.
            if (end.truncated && ifd.entries.empty()) break;
            visitor.ifd(ifd);
            if (end.truncated) break;
        }
        return end;
    }

    // With values, the library and the raw reader take turns of IFDs, so
    // that only a turn's values are held at once.
    ChainReader chain(header, limits, end);
    std::vector<Ifd> turn;
    for (std::int32_t start = 1; start <= last;) {
        std::int32_t turnEnd = std::min(last, start + kIfdsPerTurn - 1);
        if (start > 1) {
            error = openForTags(path, header, ifdCount);
            if (!error.empty()) return failure(error);
        }
        turn.resize(static_cast<std::size_t>(turnEnd - start + 1));
        for (std::int32_t number = start; number <= turnEnd; ++number) {
            Ifd& ifd = turn[static_cast<std::size_t>(number - start)];
            error = chain.read(number, ifd);
            if (!error.empty()) return failure(error);
            if (end.truncated) {
                turnEnd = ifd.entries.empty() ? number - 1 : number;
                last = turnEnd;
                turn.resize(static_cast<std::size_t>(turnEnd - start + 1));
                break;
            }
        }
        if (turn.empty()) break;

        std::unique_ptr<FileByteSource> source = openRaw();
        if (!source) return failure(error);
        std::vector<RawListedIfd> rawTurn = raw.read(*source, start, turnEnd);
        source.reset();
        bool anySubIfd = false;
        for (std::size_t i = 0; i < turn.size() && i < rawTurn.size(); ++i) {
            for (std::size_t e = 0; e < turn[i].entries.size() && e < rawTurn[i].values.size(); ++e) {
                turn[i].entries[e].values = std::move(rawTurn[i].values[e]);
                turn[i].entries[e].count = rawTurn[i].counts[e];
            }
            turn[i].subIfds = std::move(rawTurn[i].subIfds);
            anySubIfd = anySubIfd || !turn[i].subIfds.empty();
        }
        // The library's turn again for the sub-IFDs' texts.
        if (anySubIfd) {
            error = openForTags(path, header, ifdCount);
            if (!error.empty()) return failure(error);
            for (Ifd& ifd : turn) {
                error = chain.listSubIfds(ifd);
                if (!error.empty()) return failure(error);
            }
            CloseTIFF(kReserved);
        }
        for (const Ifd& ifd : turn) visitor.ifd(ifd);
        start = turnEnd + 1;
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
