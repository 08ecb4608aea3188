// The structure check: the header, the chain, the entries, the sub-IFDs.
//
// The main chain is the one the exports count (GetIFDCount, which stops at
// a link to an IFD already counted); each IFD's entries are read raw at the
// offset the link before it gives, as the library reads it. Sub-IFDs are
// followed from their pointers once each, never into the main chain or back
// up their own path, so no file makes the check loop. Ctrl-C or SIGTERM
// ends the check before the next IFD, main or sub-IFD alike, and the
// report says where it stopped.
#include "check/structure_check.h"

#include <fmt/core.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "check/image_check.h"
#include "check/region_overlaps.h"
#include "listing/ifd_end_warnings.h"
#include "tiff/not_a_tiff.h"
#include "tiff/tiff_fields.h"
#include "listing/raw_listing.h"
#include "platform/interrupts.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

// The fields by which readers read the image: two entries of one of them
// that differ give readers that take the first (libtiff) and readers that
// take the last (this library) different images.
constexpr std::uint16_t kImageReadingTags[] = {
    tiff::kImageWidth,   tiff::kImageLength,     tiff::kBitsPerSample,       tiff::kCompression,
    tiff::kPhotometric,  tiff::kFillOrder,       tiff::kStripOffsets,        tiff::kSamplesPerPixel,
    tiff::kRowsPerStrip, tiff::kStripByteCounts, tiff::kPlanarConfiguration, tiff::kT4Options,
    tiff::kT6Options,    tiff::kPredictor,       tiff::kColorMap,            tiff::kTileWidth,
    tiff::kTileLength,   tiff::kTileOffsets,     tiff::kTileByteCounts,      tiff::kExtraSamples,
    tiff::kSampleFormat, tiff::kJpegTables,      tiff::kJpegInterchangeFormat, tiff::kJpegInterchangeFormatLength,
    tiff::kYCbCrSubSampling,
};

// The list is short and fixed, so a plain linear search does. checkEntryOrder asks this to tell a
// repeated tag that changes the image from one that does not.
bool readsTheImage(std::uint16_t tag) {
    return std::find(std::begin(kImageReadingTags), std::end(kImageReadingTags), tag) != std::end(kImageReadingTags);
}

// The longest ASCII value whose bytes a check reads; past it only the last
// byte is looked at.
constexpr std::size_t kAsciiBytesRead = 64 * 1024;
// "YYYY:MM:DD HH:MM:SS"
constexpr std::string_view kDateTimePattern = "dddd:dd:dd dd:dd:dd";

// Only the shape is judged, not the ranges: "2024:01:31 10:20:30" passes, and so does "2024:99:99
// 99:99:99". A value shorter than the 19 bytes of the pattern fails before any byte is indexed.
bool isDateTime(const std::vector<std::uint8_t>& text) {
    if (text.size() < kDateTimePattern.size()) return false;
    for (std::size_t i = 0; i < kDateTimePattern.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        // A 'd' in the pattern stands for any digit; every other pattern character must appear as
        // it is, so a '-' in place of a ':' fails.
        if (kDateTimePattern[i] == 'd' ? !digit : text[i] != kDateTimePattern[i]) return false;
    }
    // Exactly 19 bytes with no NUL still count as a date, because checkAscii reports the absent
    // NUL by itself. With a 20th byte, that byte must be NUL; what follows it is not looked at
    // here.
    return text.size() == kDateTimePattern.size() || text[kDateTimePattern.size()] == 0;
}

// The text of a value up to its NUL as a message shows it: printable
// ASCII as it is, any other byte as \xNN, at most 40 bytes of it.
std::string printable(const std::vector<std::uint8_t>& text) {
    constexpr std::size_t kShownBytes = 40;
    std::string shown;
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        // The dots are added only when a 41st byte exists before the NUL, so a text of exactly 40
        // bytes is shown whole. The limit counts input bytes: 40 escaped ones give 160 characters.
        if (i == kShownBytes) return shown + "...";
        std::uint8_t byte = text[i];
        // The quote and the backslash are escaped too, because the message puts the text between
        // quotes and uses the backslash for its escapes: a quote comes out as \x22.
        shown += byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' ? std::string(1, char(byte))
                                                                            : fmt::format("\\x{:02X}", byte);
    }
    return shown;
}

// A sub-IFD waiting to be checked: where its pointer was and where it leads.
struct PendingSubIfd {
    std::string name;
    std::vector<std::uint64_t> path;  // offsets of the IFDs above it, main chain IFD first
    std::uint64_t offset;
    // Decides how the IFD is judged: only one reached through the SubIFDs tag is held to the image
    // rules.
    std::uint16_t pointerTag;
};

// Walks the main chain first and the sub-IFDs after it. readIfd records each IFD and its region in
// the report, then checkIfd judges the entries and queues the sub-IFD pointers it finds in
// pending_. The regions gathered on the way are what checkOverlaps later sweeps, so run must have
// ended before that. The context and the view are held by reference and must outlive the object.
class StructureCheck {
public:
    StructureCheck(CheckContext& context, const ExportView& view) : context_(context), view_(view) {}

    void run() {
        const Header& header = view_.firstIfd.header;
        report().layout = layout();
        // The header is the first region recorded. Its length is cut to the file, so a classic
        // file of 5 bytes gets a region of 5 bytes, not 8. The IFD index 0 means nothing for a
        // header.
        report().regions.push_back(
            {RegionKind::kHeader, 0, std::min<std::uint64_t>(layout().headerSize(), length()), 0, 0, 0});
        if (length() < layout().headerSize()) {
            context_.add(CheckCode::kHeaderCut, [&] {
                // A classic header cut says which of its fields is missing.
                std::string cut = layout().bigTiff ? "" : headerCutText(length());
                if (cut.empty())
                    cut = fmt::format("the file is {}, shorter than a {} header ({} bytes)", counted(length(), "byte"),
                                      layout().bigTiff ? "BigTIFF" : "TIFF", layout().headerSize());
                return Described{{"", {}, 0, length()}, cut};
            });
            // With the header cut there is no first IFD offset to follow, so the check ends with
            // the header as its only region.
            return;
        }
        if (header.firstIfdOffset == 0) {
            context_.add(CheckCode::kFirstIfdZero, [&] {
                // The offset is the header's last field.
                return Described{{"", {}, layout().headerSize() - layout().linkSize(), layout().linkSize()},
                                 "the first IFD offset is 0: the file has no IFD"};
            });
            return;
        }
        // This does not stop the check: the IFD is still read where the header points, for example
        // at offset 4 of an 8-byte header. The overlap sweep passes over this pair, so the fault
        // is reported once.
        if (header.firstIfdOffset < layout().headerSize())
            context_.add(CheckCode::kFirstIfdInHeader, [&] {
                return Described{{"IFD 1", {}, header.firstIfdOffset, {}},
                                 fmt::format("the first IFD starts at offset {}, inside the {}-byte header",
                                             header.firstIfdOffset, layout().headerSize())};
            });
        walkMainChain(header.firstIfdOffset);
        // Sub-IFD pointers found in the main chain wait in pending_ until the chain is done, so
        // the report lists main chain IFDs before sub-IFDs. After an interrupt the queue is left
        // as it is.
        if (!report().interrupted) walkSubIfds();
    }

private:
    CheckReport& report() { return context_.report(); }
    std::uint64_t length() const { return context_.fileLength(); }
    const Layout& layout() const { return view_.firstIfd.header.layout; }
    // Where an entry's bytes lie.
    Where entryAt(const std::string& name, const RawEntry& entry) const {
        return {name, entry.tag, entry.position, layout().entrySize()};
    }


    // Main chain and sub-IFDs draw on the same budget. It is taken before the IFD is read, and the
    // zero test comes before the decrement so that the counter cannot wrap.
    bool takeIfdBudget() {
        if (context_.budget().ifds == 0) {
            context_.limitReached(fmt::format("more IFDs than a check visits ({})", grouped(context_.bounds().ifds)));
            return false;
        }
        --context_.budget().ifds;
        return true;
    }

    // Whether an interrupt has come; if so the check ends before the IFD
    // `name` at `offset`, and a check-limit finding says so.
    bool interruptedBefore(const std::string& name, std::uint64_t offset) {
        if (interruptRequested() == Interrupt::kNone) return false;
        // run reads this flag to skip the sub-IFDs, and structureStarts reads it to refuse a list
        // that would be incomplete.
        report().interrupted = true;
        context_.add(CheckCode::kCheckLimit, [&] {
            return Described{{name, {}, offset, {}},
                             fmt::format("the check was interrupted before {} at offset {}: from there on the file "
                                         "was not checked, and its verdict is not a full one",
                                         name, grouped(offset))};
        });
        return true;
    }

    void walkMainChain(std::uint64_t offset) {
        std::unordered_map<std::uint64_t, std::int32_t> numberAt;
        for (std::int32_t number = 1; number <= view_.ifdCount; ++number) {
            std::string name = fmt::format("IFD {}", number);
            // The interrupt is asked first, so an IFD that is not visited for that reason takes
            // nothing from the budget.
            if (interruptedBefore(name, offset) || !takeIfdBudget()) return;
            // The IFD is entered before its own link is tested, so one that links to itself is
            // found as well: if IFD 3 is the last and points to its own offset, the message names
            // IFD 3.
            numberAt.emplace(offset, number);
            mainChain_.insert(offset);
            RawIfd ifd = readIfd(name, offset);
            // Only the link of the last counted IFD can close a loop, since the count ends there;
            // each earlier link leads to the next counted IFD. A link of 0 is the normal end of
            // the chain.
            if (number == view_.ifdCount) {
                // GetIFDCount stops at a link to an IFD it has counted.
                auto closes = numberAt.find(ifd.link);
                if (ifd.link != 0 && closes != numberAt.end())
                    context_.add(CheckCode::kIfdLoop, [&] {
                        return Described{{name, {}, ifd.linkPosition(), layout().linkSize()},
                                         fmt::format("the link of {} leads back to IFD {} at offset {}", name,
                                                     closes->second, grouped(ifd.link))};
                    });
            }
            // The prediction has to come before checkIfd, because the image rules need to know
            // whether the repair would mend this IFD's strip. Only the first IFD of the main chain
            // is ever considered.
            if (number == 1) report().repair = predictRepair(view_, ifd, length());
            const bool repairsHere = number == 1 && report().repair.verdict == RepairVerdict::kWouldRepair;
            checkIfd(ifd, name, {offset}, true, repairsHere);
            offset = ifd.link;
            if (offset == 0) return;
        }
    }

    void walkSubIfds() {
        // Depth first, in the order the pointers were found.
        while (!pending_.empty()) {
            // The entry is moved out of the vector before the check. checkIfd pushes new entries
            // onto pending_, which may reallocate it, and the name and path passed along must stay
            // valid while that happens.
            PendingSubIfd next = std::move(pending_.back());
            pending_.pop_back();
            if (subIfds_.count(next.offset)) continue;  // shared by two pointers: checked once
            if (interruptedBefore(next.name, next.offset) || !takeIfdBudget()) return;
            subIfds_.insert(next.offset);
            RawIfd ifd = readIfd(next.name, next.offset);
            // The IFD's own offset joins its path before the check, so that queueSubIfds finds a
            // pointer to the IFD itself at the end of the path and pointers to its ancestors
            // before it.
            next.path.push_back(next.offset);
            checkIfd(ifd, next.name, next.path, next.pointerTag == tiff::kSubIfds, false);
        }
    }

    // Reads an IFD and reports where it lies against the file.
    RawIfd readIfd(const std::string& name, std::uint64_t offset) {
        // At most a classic IFD's 65,535 entries at once, whatever a BigTIFF count claims.
        RawIfd ifd = readRawIfd(context_.source(), layout(), offset,
                                std::min<std::uint64_t>(context_.budget().entries, kMostEntriesPerIfd));
        // The failure is kept in the context and reaches the report at the end; structureStarts
        // then gives no list, because regions may be missing from it.
        if (ifd.readFailed) context_.noteReadFailed();
        // The read above was limited to the entries left in the budget, so this subtraction stays
        // at zero or above.
        context_.budget().entries -= ifd.entries.size();
        if (ifd.entriesNotRead > 0)
            context_.limitReached(fmt::format("more entries than a check reads ({})", grouped(context_.bounds().entries)));
        auto index = static_cast<std::uint32_t>(report().ifds.size());
        report().ifds.push_back({name, offset, ifd.entryCount});
        // checkIfd picks the index up from here, so each readIfd has to be followed by the
        // checkIfd of the same IFD before another is read.
        currentIfd_ = index;
        if (offset >= length()) {
            context_.add(CheckCode::kIfdPastEnd, [&] {
                return Described{{name, {}, offset, {}},
                                 fmt::format("{} starts past the end of the file: offset {}, file {} bytes", name,
                                             grouped(offset), grouped(length()))};
            });
            // Nothing of this IFD is in the file, so it goes to the separate list with length 0
            // and its full size as the bytes past the end. It takes no part in the overlap sweep.
            report().regionsPastEnd.push_back({RegionKind::kIfd, offset, 0, index, 0, 0, ifd.size()});
            return ifd;
        }
        if (offset % Layout::kAlignment != 0)
            context_.add(CheckCode::kIfdOddOffset, [&] {
                return Described{{name, {}, offset, {}},
                                 fmt::format("{} starts at the odd offset {}", name, grouped(offset))};
            });
        if (!ifd.countWhole || ifd.entriesCut > 0 || !ifd.linkWhole) {
            context_.add(CheckCode::kIfdCut, [&] {
                return Described{
                    {name, {}, offset, ifd.size()},
                    fmt::format("the end of the file cuts {}: it needs {} bytes from offset {} ({} entries), "
                                "the file ends {} bytes after it",
                                name, grouped(ifd.size()), grouped(offset), grouped(ifd.entryCount),
                                grouped(length() - offset))};
            });
        } else if (ifd.entryCount == 0) {
            context_.add(CheckCode::kIfdEmpty, [&] {
                return Described{{name, {}, offset, ifd.size()}, fmt::format("{} has no entries", name)};
            });
        }
        // The early return above guarantees that offset is less than the file length, so the
        // subtraction cannot wrap. An IFD of 126 bytes at offset 1000 in a file of 1100 bytes gets
        // a region of 100 bytes, with 26 recorded as past the end.
        const std::uint64_t inFile = std::min(ifd.size(), length() - offset);
        report().regions.push_back({RegionKind::kIfd, offset, inFile, index, 0, 0, ifd.size() - inFile});
        return ifd;
    }

    void checkIfd(const RawIfd& ifd, const std::string& name, const std::vector<std::uint64_t>& path, bool isImage,
                  bool repairsHere) {
        const std::uint32_t index = currentIfd_;
        space_ = tiff::tagSpaceOfPath(name);
        checkEntryOrder(ifd, name);
        // Marks where this IFD's own pointers begin. The reversal further down must touch only
        // those: pointers A and B are pushed as A, B and turned into B, A, so A is popped first,
        // and whatever A queues is checked before B.
        const std::size_t queued = pending_.size();
        for (const RawEntry& entry : ifd.entries) {
            checkEntry(entry, name, index);
            if (const tiff::SubIfdPointer* pointer = tiff::subIfdPointer(entry.tag))
                queueSubIfds(entry, *pointer, name, path);
        }
        // The stack gives its last first: this IFD's sub-IFDs go in reversed
        // so that they are checked in the order of their pointers.
        std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(queued), pending_.end());
        // When no entry could be read, readIfd or the entry limit has already said why, and the
        // image rules would only add a complaint for fields that cannot be there.
        if (isImage && !ifd.entries.empty()) checkImage(context_, {ifd, index, name, repairsHere});
    }

    void checkEntryOrder(const RawIfd& ifd, const std::string& name) {
        for (std::size_t i = 1; i < ifd.entries.size(); ++i) {
            // Equal neighbours are not out of order; they are left to the search for repeats
            // below.
            if (ifd.entries[i].tag < ifd.entries[i - 1].tag) {
                const RawEntry& entry = ifd.entries[i];
                context_.add(CheckCode::kTagsNotAscending, [&] {
                    return Described{entryAt(name, entry),
                                     fmt::format("entry {} ({}) follows {}: the tags are not in ascending order", i + 1,
                                                 tagText(entry.tag, space_), tagText(ifd.entries[i - 1].tag, space_))};
                });
                // Only the first step down is reported, since one misplaced entry can put many
                // after it out of order.
                break;
            }
        }
        // The tags are sorted in a copy, because the entries must stay in file order: which of two
        // repeats is first or last matters to readers.
        std::vector<std::uint16_t> tags;
        tags.reserve(ifd.entries.size());
        for (const RawEntry& entry : ifd.entries) tags.push_back(entry.tag);
        std::sort(tags.begin(), tags.end());
        for (std::size_t i = 1; i < tags.size(); ++i) {
            // Reports each repeated tag once, at its second place in the sorted list. For 256,
            // 256, 256, 257 the finding comes at i = 1; i = 2 is skipped because the tag two
            // places back is the same, and i = 3 is a new tag. The count of 3 comes from the two
            // binary searches.
            if (tags[i] != tags[i - 1] || (i >= 2 && tags[i - 2] == tags[i])) continue;
            std::size_t times = std::upper_bound(tags.begin(), tags.end(), tags[i]) - tags.begin() -
                                (std::lower_bound(tags.begin(), tags.end(), tags[i]) - tags.begin());
            const bool equal = repeatsAreEqual(ifd, tags[i]);
            // Differing values are serious only for a tag that readers use to decode the image;
            // equal repeats are benign whatever the tag.
            const bool matters = !equal && readsTheImage(tags[i]);
            context_.add(matters ? CheckCode::kTagRepeated : CheckCode::kTagRepeatedBenign, [&] {
                return Described{{name, tags[i], {}, {}},
                                 fmt::format("{} appears {} times in {}{}", tagText(tags[i], space_), times, name,
                                             equal     ? ", each time with the same value"
                                             : matters ? " with different values: readers that take the first and "
                                                         "readers that take the last see different images"
                                                       : " with different values")};
            });
        }
    }

    // Whether every entry of `tag` has the first one's type, count and
    // value bytes. A value too long to read whole counts as different.
    bool repeatsAreEqual(const RawIfd& ifd, std::uint16_t tag) {
        const RawEntry* first = nullptr;
        ValueBytes firstValue;
        for (const RawEntry& entry : ifd.entries) {
            if (entry.tag != tag) continue;
            // Each value is read at its own offset, so two entries that point to different places
            // but hold the same bytes count as equal.
            ValueBytes value = context_.readValue(entry, kAsciiBytesRead);
            if (!value.complete) return false;
            if (first == nullptr) {
                first = &entry;
                firstValue = std::move(value);
            } else if (entry.type != first->type || entry.count != first->count || value.bytes != firstValue.bytes) {
                return false;
            }
        }
        return true;
    }

    void checkEntry(const RawEntry& entry, const std::string& name, std::uint32_t index) {
        ValueSpan span = valueSpan(entry);
        const Where at = entryAt(name, entry);
        // Without a known type there is no element size, hence no length to hold against the file,
        // so the entry is judged no further.
        if (!span.knownType) {
            context_.add(CheckCode::kTypeUnknown, [&] {
                return Described{
                    at, fmt::format("{} has the type {}, which TIFF does not define", tagText(entry.tag, space_),
                                    entry.type)};
            });
            return;
        }
        // Fields with a rule of their own are let through, so that a count of 0 is reported by the
        // image rules and not twice.
        if (entry.count == 0 && !hasFieldRule(entry.tag)) {
            context_.add(CheckCode::kCountZero, [&] {
                return Described{at, fmt::format("{} has count 0: no values", tagText(entry.tag, space_))};
            });
            return;
        }
        if (!span.inField) {
            const Where value{name, entry.tag, span.offset, span.length};
            // A value longer than the whole file fits at no offset, so the count is blamed rather
            // than the offset. The return keeps it out of the regions, where its claimed length
            // would say nothing about the layout.
            if (span.length > length()) {
                context_.add(CheckCode::kCountTooLarge, [&] {
                    return Described{
                        value, fmt::format("{} claims {} of {} ({} bytes), more than the file's {} bytes",
                                           tagText(entry.tag, space_), counted(entry.count, "value"),
                                           counted(elementSize(entry), "byte"), grouped(span.length),
                                           grouped(length()))};
                });
                return;
            }
            // Written as a subtraction because offset plus length, both taken from the file, could
            // wrap around 64 bits. With a file of 1000 bytes, a value of 20 bytes at offset 990
            // has only 10 left and runs past the end; one at offset 1000 starts past it.
            if (span.offset >= length() || span.length > length() - span.offset) {
                context_.add(CheckCode::kValuePastEnd, [&] {
                    return Described{
                        value,
                        fmt::format("the values of {} {} past the end of the file: offset {}, {} bytes, file {} bytes",
                                    tagText(entry.tag, space_), span.offset >= length() ? "start" : "run", grouped(span.offset),
                                    grouped(span.length), grouped(length()))};
                });
            }
            if (span.offset % Layout::kAlignment != 0)
                context_.add(CheckCode::kValueOddOffset, [&] {
                    return Described{value, fmt::format("the values of {} start at the odd offset {}",
                                                        tagText(entry.tag, space_), grouped(span.offset))};
                });
            if (span.offset < length()) {
                // The part inside the file still takes part in the overlap sweep: in the example
                // of 20 bytes at offset 990 the region has 10 bytes, and the other 10 are recorded
                // as past the end.
                const std::uint64_t inFile = std::min(span.length, length() - span.offset);
                report().regions.push_back(
                    {RegionKind::kValue, span.offset, inFile, index, entry.tag, 0, span.length - inFile});
            } else {
                report().regionsPastEnd.push_back({RegionKind::kValue, span.offset, 0, index, entry.tag, 0, span.length});
            }
        }
        // Text is read only when all of it lies in the file, in the entry itself or elsewhere. A
        // cut value has been reported already, and its last byte could not be judged.
        if (entry.type == tiff::kAscii && (span.inField || (span.offset < length() && span.length <= length() - span.offset)))
            checkAscii(entry, span, name);
    }

    void checkAscii(const RawEntry& entry, const ValueSpan& span, const std::string& name) {
        ValueBytes text = context_.readValue(entry, kAsciiBytesRead);
        // Nothing was read, for instance because the count is 0; the look at the last byte below
        // needs at least one.
        if (text.bytes.empty()) return;
        const Where value{name, entry.tag, span.offset, span.length};
        // Padding NULs after the text are fine; a NUL with text after it
        // ends the string early for every C reader.
        auto firstNul = std::find(text.bytes.begin(), text.bytes.end(), 0);
        // With no NUL at all firstNul is the end, so the range is empty and both this and the
        // count of NULs come out as none. "ab" with two NULs gives 2 and no inner NUL; "a", NUL,
        // "b", NUL gives an inner NUL, reported as byte 2 because the message counts from 1.
        const bool innerNul = std::any_of(firstNul, text.bytes.end(), [](std::uint8_t byte) { return byte != 0; });
        const auto nuls = static_cast<std::size_t>(text.bytes.end() - firstNul);
        // Padding is claimed only when the whole value was read, since text could still follow in
        // the unread part.
        if (!innerNul && text.complete && nuls > 1)
            context_.add(CheckCode::kAsciiPadded, [&] {
                return Described{value, fmt::format("{} ends with {} NULs", tagText(entry.tag), grouped(nuls))};
            });
        if (innerNul)
            context_.add(CheckCode::kAsciiInnerNul, [&] {
                return Described{value,
                                 fmt::format("{} has a NUL at byte {} of {} with text after it", tagText(entry.tag, space_),
                                             grouped(static_cast<std::uint64_t>(firstNul - text.bytes.begin()) + 1),
                                             grouped(span.length))};
            });
        std::uint8_t last = text.bytes.back();
        // For a value longer than the limit the last byte read is not the last of the value, so
        // that one byte is fetched from its place in the file.
        if (!text.complete) {
            std::size_t arrived = 0;
            if (!context_.source().read(span.offset + span.length - 1, 1, &last, arrived)) context_.noteReadFailed();
        }
        if (last != 0)
            context_.add(CheckCode::kAsciiNoNul, [&] {
                return Described{value, fmt::format("{} does not end with a NUL ({} bytes)", tagText(entry.tag, space_),
                                                    grouped(span.length))};
            });
        if (entry.tag == tiff::kDateTime && text.complete && !isDateTime(text.bytes)) {
            std::string shown = printable(text.bytes);
            context_.add(CheckCode::kDateTimeFormat, [&] {
                return Described{value, fmt::format("DateTime is \"{}\", not YYYY:MM:DD HH:MM:SS", shown)};
            });
        }
    }

    void queueSubIfds(const RawEntry& entry, const tiff::SubIfdPointer& pointer, const std::string& name,
                      const std::vector<std::uint64_t>& path) {
        const Where at = entryAt(name, entry);
        // Checked before anything is read, because the elements are taken as file offsets below,
        // and because a type that holds offsets has a size that can be divided by.
        if (!tiff::holdsOffsets(entry.type, layout().bigTiff)) {
            context_.add(CheckCode::kSubIfdPointerType, [&] {
                return Described{at, fmt::format("{} is of type {}, not {}: the sub-IFD is not followed",
                                                 tagText(entry.tag, space_), typeText(entry.type),
                                                 layout().bigTiff ? "LONG, IFD, LONG8 or IFD8" : "LONG or IFD")};
            });
            return;
        }
        if (entry.type == tiff::kIfd && entry.tag != tiff::kSubIfds)
            context_.add(CheckCode::kSubIfdPointerIfdType, [&] {
                return Described{at, fmt::format("{} is of type IFD; its format names LONG", tagText(entry.tag))};
            });
        // At most 65,535 pointers of one entry are read, whatever its count claims: for 8-byte
        // elements that is 524,280 bytes. The division below then yields the number of whole
        // elements that arrived.
        ValueBytes pointers = context_.readValue(entry, std::size_t{elementSize(entry)} * 0xFFFF);
        std::size_t count = pointers.bytes.size() / elementSize(entry);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t offset = unsignedElement(pointers, entry.type, i);
            // The child's name extends its parent's, and checkIfd derives the tag numbering from
            // this path, so the name is more than a label for messages.
            std::string child = name + " / " + tiff::subIfdName(pointer, i, entry.count);
            if (offset == 0) {
                context_.add(CheckCode::kSubIfdPointerZero, [&] {
                    return Described{at, fmt::format("the pointer to {} is 0", child)};
                });
                // A bad pointer drops only itself; the other pointers of the same entry are still
                // followed.
                continue;
            }
            // An IFD on the current path is left to the next test, which can say more exactly
            // whether the pointer leads to its own IFD or to one above it.
            if (mainChain_.count(offset) && std::find(path.begin(), path.end(), offset) == path.end()) {
                context_.add(CheckCode::kSubIfdLoop, [&] {
                    return Described{
                        at, fmt::format("the pointer to {} leads into the main chain, to the IFD at offset {}", child,
                                        grouped(offset))};
                });
                continue;
            }
            if (std::find(path.begin(), path.end(), offset) != path.end()) {
                context_.add(CheckCode::kSubIfdLoop, [&] {
                    return Described{
                        at, fmt::format("the pointer to {} leads back to {} at offset {}", child,
                                        offset == path.back() ? "its own IFD" : "an IFD above it", grouped(offset))};
                });
                continue;
            }
            // Each queued sub-IFD keeps its own copy of the path, because siblings and later IFDs
            // extend theirs differently.
            pending_.push_back({child, path, offset, entry.tag});
        }
    }

    CheckContext& context_;
    const ExportView& view_;
    std::unordered_set<std::uint64_t> mainChain_;
    // Offsets of the sub-IFDs already visited. With this set, pointers that lead round in a circle
    // come to an end, since no offset is checked twice.
    std::unordered_set<std::uint64_t> subIfds_;
    std::vector<PendingSubIfd> pending_;
    std::uint32_t currentIfd_ = 0;
    tiff::TagSpace space_ = tiff::TagSpace::kTiff;  // the numbering of the IFD being checked
};

}  // namespace

// Used without a view, so there is no layout to walk: the report holds a single finding with the
// reason, and no IFDs or regions.
CheckReport checkNotTiff(ByteSource& source, CodeSelection selection) {
    CheckReport report;
    CheckContext context(source, report, {}, selection);
    std::string why = whyNotTiff(source);
    if (why.empty()) why = "the header is not one TIFF readers take";
    context.add(CheckCode::kNotTiff, [&] {
        // The finding covers the header, or the whole file if that is shorter. An empty file has
        // no bytes to point at, so the length is left out.
        const std::uint64_t length = std::min<std::uint64_t>(tiff::kHeaderSize, source.length());
        return Described{{"", {}, 0, length > 0 ? std::optional<std::uint64_t>(length) : std::nullopt}, why};
    });
    report.readFailed = context.readFailed();
    return report;
}

// The order matters: the walk collects the regions, the sweep compares them, and only then can the
// repaired strip be placed among the structures found.
CheckReport checkStructure(ByteSource& source, const ExportView& view, CheckBudget budget, CodeSelection selection) {
    CheckReport report;
    CheckContext context(source, report, budget, selection);
    StructureCheck(context, view).run();
    checkOverlaps(context);
    // Copied before structureStarts is called below, which reads it from the report.
    report.readFailed = context.readFailed();
    placeRepairedStrip(report.repair, {structureStarts(report), report.mendedStripNeeds});
    // The verdict is read only after placeRepairedStrip has been given the repair. Unless it still
    // says the file would be repaired, no finding may stay marked as fixable.
    if (report.repair.verdict != RepairVerdict::kWouldRepair)
        for (Finding& finding : report.findings) finding.fixable = false;
    return report;
}

// Gives no list, rather than a short one, when the check was limited, interrupted or had a failed
// read: a caller could take a gap in a partial list for free space. The offsets come in the order
// the regions were recorded, not sorted, and a shared value appears once for each entry.
StructureStarts structureStarts(const CheckReport& report) {
    if (report.counts[static_cast<std::size_t>(CheckCode::kCheckLimit)] > 0 || report.readFailed ||
        report.interrupted)
        return std::nullopt;
    std::vector<std::uint64_t> starts;
    starts.reserve(report.regions.size());
    // Regions of length 0 occupy nothing, so their offsets are no start of a structure.
    for (const Region& region : report.regions)
        if (region.length > 0) starts.push_back(region.offset);
    return starts;
}

// Runs the full check with its default budget and selection and keeps only the places; the
// findings are dropped with the report.
PlacedStructures placeStructures(ByteSource& source, const ExportView& view) {
    const CheckReport report = checkStructure(source, view);
    return {structureStarts(report), report.mendedStripNeeds};
}

}  // namespace tool
