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
#include "platform/interrupts.h"
#include "exports/file_problems.h"
#include "tiff/file_byte_source.h"
#include "listing/inventory_reader.h"
#include "listing/listing_budget.h"
#include "listing/raw_listing.h"
#include "exports/library_calls.h"

namespace tool {
namespace {

// The entries of one IFD that the listing makes room for before it reads
// any (some 230 KB).
constexpr std::size_t kEntriesRoomedAhead = 1024;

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

void copyEntry(const TiffTagInfo& info, Entry& entry) {
    entry.tag = static_cast<std::uint32_t>(info.tag);
    entry.type = static_cast<std::uint32_t>(info.type);
    entry.count = static_cast<std::uint32_t>(info.count);
    entry.libraryCount = entry.count;
    entry.dataOffset = info.dataOffset;
    copyTagText(info.text, entry.text);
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
// with the values the raw reader gave kept beside them, each taken into
// the budget; then its own sub-IFDs. A sub-IFD cut by the budget keeps
// the entries before the cut, and the sub-IFDs after it are dropped.
std::string listSubIfd(Ifd& sub, TagRecord& tag, ListingBudget& budget) {
    std::size_t used = 0;
    if (sub.listedAs.empty() && sub.declaredEntries > 0) {
        TiffHeaderInfo record{};
        record.firstIfdOffset = *sub.offset;
        record.firstIfdEntryCount = static_cast<std::int32_t>(sub.declaredEntries);
        const std::size_t rawEntries = sub.entries.size();  // the raw reader's, with the file's counts
        for (std::uint32_t index = 1; index <= sub.declaredEntries; ++index) {
            // The raw reader stopped where the budget ran out, and so does the listing.
            if (index > sub.allowedEntries) {
                budget.cutWhereTheRawReaderStopped();
                break;
            }
            if (!budget.roomForAnEntry()) break;
            if (GetTag(kReserved, 1, static_cast<std::int32_t>(index), &tag, &record) != ResultOk)
                return fmt::format("cannot read entry {} of the sub-IFD at offset {}", index, *sub.offset);
            Entry& entry = nextSlot(sub.entries, used);
            EntryValues values = std::move(entry.values);
            const std::uint64_t fileCount = entry.count;  // the raw reader's
            copyEntry(tag, entry);
            entry.values = std::move(values);
            if (used < rawEntries) entry.count = fileCount;
            if (!budget.take(entry)) break;
            ++used;
        }
    }
    sub.entries.resize(used);
    if (budget.truncated()) {
        sub.subIfds.clear();
        return "";
    }
    for (std::size_t i = 0; i < sub.subIfds.size(); ++i) {
        std::string error = listSubIfd(sub.subIfds[i], tag, budget);
        if (!error.empty()) return error;
        if (budget.truncated()) {
            sub.subIfds.resize(i + 1);
            break;
        }
    }
    return "";
}

// Decides, entry by entry, how far a chain's IFD is read: the budget
// itself, or a first reckoning of it that a later pass settles.
class EntryAdmission {
public:
    virtual ~EntryAdmission() = default;
    virtual bool roomForAnEntry() = 0;
    virtual bool take(const Entry& entry) = 0;
};

class BudgetAdmission final : public EntryAdmission {
public:
    explicit BudgetAdmission(ListingBudget& budget) : budget_(budget) {}
    bool roomForAnEntry() override { return budget_.roomForAnEntry(); }
    bool take(const Entry& entry) override { return budget_.take(entry); }

private:
    ListingBudget& budget_;
};

// Reads the chain's IFDs in order through GetTag. GetTag walks from the
// IFD its header record names. A record naming IFD k reads IFD k's entries
// as IFD 1 and reaches IFD k + 1 as IFD 2 in one link, so the listing
// costs one step per IFD instead of a walk from the first. IFDs 1 to
// ifdCount are distinct, so that step never runs into a loop. An IFD
// without entries reports no offset to step from: the IFD after it is
// reached by a walk from the real header. Where the admission refuses an
// entry the IFD keeps the entries up to it, and no entry after it is read.
class ChainReader {
public:
    explicit ChainReader(const TiffHeaderInfo& header) : header_(header), here_(header) {}

    // IFD `number` (the one after the last read, or 1) into `ifd`; "" or
    // why not. `cut` tells whether the admission refused an entry.
    std::string read(std::int32_t number, Ifd& ifd, EntryAdmission& admission, bool& cut) {
        ifd.number = number;
        ifd.offset.reset();
        ifd.subIfds.clear();
        cut = false;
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
            // Room for the IFD's entries ahead: grown by doubling, the vector
            // moved each entry many times over. Room for the first ones, and
            // for all that the count claims once that many have been read.
            const auto claimed = static_cast<std::size_t>(std::max(entryCount, 0));
            ifd.entries.reserve(std::min(claimed, kEntriesRoomedAhead));
            for (std::int32_t index = 1; index <= entryCount; ++index) {
                if (used == kEntriesRoomedAhead) ifd.entries.reserve(claimed);
                if (!admission.roomForAnEntry()) {
                    cut = true;
                    break;
                }
                if (index > 1 && GetTag(kReserved, 1, index, &tag_, &here_) != ResultOk)
                    return fmt::format("cannot read entry {} of IFD {}", index, number);
                Entry& entry = nextSlot(ifd.entries, used);
                copyEntry(tag_, entry);
                if (!admission.take(entry)) {
                    cut = true;
                    break;
                }
                ++used;
            }
        }
        ifd.entries.resize(used);
        return "";
    }

    // The sub-IFDs' entries through GetTag, beside the values they hold,
    // within the budget; the sub-IFDs after a cut are dropped.
    std::string listSubIfds(Ifd& ifd, ListingBudget& budget) {
        for (std::size_t i = 0; i < ifd.subIfds.size(); ++i) {
            std::string error = listSubIfd(ifd.subIfds[i], tag_, budget);
            if (!error.empty()) return error;
            if (budget.truncated()) {
                ifd.subIfds.resize(i + 1);
                break;
            }
        }
        return "";
    }

private:
    TiffHeaderInfo header_;
    TiffHeaderInfo here_;
    bool hereNamesPrevious_ = true;
    TagRecord tag_;
};

// The first reckoning of a turn's chain entries, before their values are
// read: the entry bound over the entries so far and the turn's, and the
// memory of one IFD. The turn's reckoning never stops before the budget
// would, so the budget settles every cut.
class TurnAdmission final : public EntryAdmission {
public:
    TurnAdmission(const ListingLimits& limits, std::uint64_t entriesBefore)
        : limits_(limits), entries_(entriesBefore) {}
    void startIfd() { ifdHeld_ = 0; }
    bool roomForAnEntry() override { return limits_.entries == 0 || entries_ < limits_.entries; }
    bool take(const Entry& entry) override {
        const std::uint64_t held = heldBytes(entry);
        if (ifdHeld_ + held > kMostBytesPerIfd) return false;
        ifdHeld_ += held;
        turnHeld += held;
        ++entries_;
        return true;
    }
    std::uint64_t turnHeld = 0;

private:
    const ListingLimits& limits_;
    std::uint64_t entries_;
    std::uint64_t ifdHeld_ = 0;
};

// A turn holds IFDs until their chain entries hold this much (and at least
// one IFD): few turns for a long chain, each of which counts the chain
// again, and a flat memory however long it is.
constexpr std::uint64_t kHeldPerTurn = kMostBytesPerIfd;
// The most IFDs of a turn, whatever they hold.
constexpr std::size_t kMostIfdsPerTurn = 65536;

}  // namespace

ListingEnd visitListing(const std::string& path, ListingVisitor& visitor, const ListingLimits& limits,
                        Inventory wanted) {
    auto failure = [](std::string why) {
        ListingEnd end;
        end.error = std::move(why);
        return end;
    };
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
    ListingBudget budget(limits, visitor, end);
    InventoryReader raw(kClassicLittleEndian, header.firstIfdOffset, ifdCount, wanted);
    // The raw reader's turns come with the library's file closed.
    auto openRaw = [&]() -> std::unique_ptr<FileByteSource> {
        CloseTIFF(kReserved);
        return FileByteSource::open(path, error);
    };

    if (!readsValues(wanted)) {
        // Without values the raw reader goes first, over the whole chain:
        // it keeps only where the sub-IFDs are, and the library then reads
        // the chain once. Each reopening counts the chain again.
        std::map<std::int32_t, std::vector<Ifd>> subIfds;
        if (wanted == Inventory::kSubIfds && last > 0) {
            std::unique_ptr<FileByteSource> source = openRaw();
            if (!source) return failure(error);
            subIfds = raw.subIfds(*source, 1, last, kMostHeldEntriesPerIfd, budget.entriesLeft(),
                                  [] { return interruptRequested() == Interrupt::kNone; });
            source.reset();
            error = openForTags(path, header, ifdCount);
            if (!error.empty()) return failure(error);
        }
        ChainReader chain(header);
        BudgetAdmission admission(budget);
        // One Ifd for the whole file, whose entries' strings are filled again for each IFD.
        Ifd ifd;
        for (std::int32_t number = 1; number <= last && !budget.interrupted(); ++number) {
            budget.startIfd();
            bool cut = false;
            error = chain.read(number, ifd, admission, cut);
            if (!error.empty()) return failure(error);
            auto found = subIfds.find(number);
            if (!cut && found != subIfds.end()) {
                ifd.subIfds = std::move(found->second);
                error = chain.listSubIfds(ifd, budget);
                if (!error.empty()) return failure(error);
            }
            // The IFD the bound falls in is the last, handed over only with an entry.
            if (end.truncated && ifd.entries.empty() && ifd.subIfds.empty()) break;
            visitor.ifd(ifd);
            budget.written();
            if (end.truncated) break;
        }
        return end;
    }

    // With values, the library and the raw reader take turns of IFDs, so
    // that only a turn's values are held at once: the library reads the
    // turn's chain, the raw reader its values and sub-IFDs, and the
    // library the sub-IFDs' texts, when the budget settles each entry in
    // the order the listing hands them over.
    ChainReader chain(header);
    // The turn's IFDs, in slots kept from turn to turn for their room.
    std::vector<Ifd> turn;
    std::size_t turnSize = 0;
    for (std::int32_t start = 1; start <= last && !budget.interrupted();) {
        if (start > 1) {
            error = openForTags(path, header, ifdCount);
            if (!error.empty()) return failure(error);
        }
        TurnAdmission reckoning(limits, end.entries);
        turnSize = 0;
        bool cut = false;  // the reckoning stopped the turn's last IFD
        for (std::int32_t number = start; number <= last && !cut; ++number) {
            if (turnSize > 0 && (reckoning.turnHeld >= kHeldPerTurn || turnSize >= kMostIfdsPerTurn)) break;
            // An interrupt ends the turn here; the next turn does not start.
            if (turnSize > 0 && interruptRequested() != Interrupt::kNone) break;
            reckoning.startIfd();
            if (turnSize == turn.size()) turn.emplace_back();
            Ifd& ifd = turn[turnSize++];
            error = chain.read(number, ifd, reckoning, cut);
            if (!error.empty()) return failure(error);
        }

        std::unique_ptr<FileByteSource> source = openRaw();
        if (!source) return failure(error);
        // The raw reader's sub-IFD entries: within the entry bound as the
        // listing counts up to each IFD, and for the turn within what one
        // IFD may hold. A later IFD whose sub-IFDs pass the turn's share
        // starts the next turn.
        std::uint64_t entriesBefore = end.entries;
        std::uint64_t turnShare = kMostHeldEntriesPerIfd;
        bool anySubIfd = false;
        for (std::size_t i = 0; i < turnSize; ++i) {
            Ifd& ifd = turn[i];
            entriesBefore += ifd.entries.size();
            const std::uint64_t bound =
                limits.entries == 0 ? std::numeric_limits<std::uint64_t>::max()
                                    : limits.entries - std::min(limits.entries, entriesBefore);
            std::uint64_t allowance = std::min(bound, turnShare);
            const std::uint64_t given = allowance;
            RawListedIfd listed = raw.read(*source, ifd.number, static_cast<std::uint32_t>(ifd.entries.size()), allowance);
            const std::uint64_t taken = given - allowance;
            if (i > 0 && allowance == 0 && turnShare < bound) {
                raw.forgetLastRead();
                turnSize = i;  // this IFD starts the next turn
                cut = false;
                break;
            }
            for (std::size_t e = 0; e < ifd.entries.size(); ++e) {
                ifd.entries[e].values = e < listed.values.size() ? std::move(listed.values[e]) : EntryValues{};
                if (e < listed.counts.size()) ifd.entries[e].count = listed.counts[e];
            }
            ifd.subIfds = std::move(listed.subIfds);
            anySubIfd = anySubIfd || !ifd.subIfds.empty();
            entriesBefore += taken;
            turnShare -= taken;
        }
        source.reset();

        // The library's turn again for the sub-IFDs' texts, the budget
        // settling each entry.
        if (anySubIfd) {
            error = openForTags(path, header, ifdCount);
            if (!error.empty()) return failure(error);
        }
        std::size_t handed = 0;
        for (; handed < turnSize && !end.truncated; ++handed) {
            Ifd& ifd = turn[handed];
            budget.startIfd();
            std::size_t kept = 0;
            while (kept < ifd.entries.size() && budget.take(ifd.entries[kept])) ++kept;
            ifd.entries.resize(kept);
            // The reckoning stopped this IFD at the entry bound: the
            // budget, with the turn's sub-IFDs counted, says where.
            if (cut && handed + 1 == turnSize && !end.truncated) budget.roomForAnEntry();
            if (end.truncated) {
                ifd.subIfds.clear();
            } else {
                error = chain.listSubIfds(ifd, budget);
                if (!error.empty()) return failure(error);
            }
            // The IFD the bound falls in is the last, handed over only with an entry.
            if (end.truncated && ifd.entries.empty() && ifd.subIfds.empty()) break;
        }
        if (anySubIfd) CloseTIFF(kReserved);
        for (std::size_t i = 0; i < handed; ++i) visitor.ifd(turn[i]);
        budget.written();
        if (end.truncated || turnSize == 0) break;
        start = turn[turnSize - 1].number + 1;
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
