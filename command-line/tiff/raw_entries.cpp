// Reading raw entries: one read for an IFD's count, one for its entries,
// one for its link, so that an IFD costs three reads whatever its size (a
// caller that keeps a few entries reads the table in pieces instead).
#include "tiff/raw_entries.h"

#include <algorithm>
#include <memory>

#include "tiff/tiff_fields.h"

namespace tool {
namespace {

// Reads `size` bytes at `offset`; the bytes that are not there read 0.
// Returns how many arrived, or false in `ok` when the read failed.
std::size_t readZeroFilled(ByteSource& source, std::uint64_t offset, std::size_t size, std::uint8_t* out, bool& ok) {
    std::size_t arrived = 0;
    if (!source.read(offset, size, out, arrived)) {
        ok = false;
        arrived = 0;
    }
    std::fill(out + std::min(arrived, size), out + size, 0);
    return arrived;
}

// A table of entries is read this many bytes at a time by a caller that
// keeps only a few of them: a BigTIFF file may hold thousands of IFDs each
// claiming a table over the rest of the file, and a table read whole for
// each of them took most of the time of the map's search for links back.
constexpr std::size_t kKeptTablePiece = 64 * 1024;

// One entry's fields. Made once per layout (decodeAs below), so that each
// field's size and order are constants where a table of entries is read.
template <bool kBigEndian, bool kBigTiff>
RawEntry decodeAs(const std::uint8_t* bytes, std::uint64_t position) {
    constexpr Layout layout{kBigEndian, kBigTiff};
    RawEntry entry;
    entry.layout = layout;
    entry.tag = static_cast<std::uint16_t>(layout.number(bytes, 2));
    entry.type = static_cast<std::uint16_t>(layout.number(bytes + 2, 2));
    entry.count = layout.number(bytes + 4, layout.countFieldSize());
    const std::uint8_t* field = bytes + layout.valueFieldOffset();
    entry.valueField = layout.number(field, layout.valueFieldSize());
    std::copy(field, field + layout.valueFieldSize(), entry.fieldBytes);
    entry.position = position;
    return entry;
}

using DecodeEntry = RawEntry (*)(const std::uint8_t*, std::uint64_t);
DecodeEntry decoderFor(const Layout& layout) {
    if (layout.bigTiff) return layout.bigEndian ? &decodeAs<true, true> : &decodeAs<false, true>;
    return layout.bigEndian ? &decodeAs<true, false> : &decodeAs<false, false>;
}

std::uint64_t element(const Layout& layout, const std::uint8_t* bytes, std::size_t available, std::uint16_t type,
                      std::size_t index) {
    const std::uint32_t size = tiff::typeSize(type);
    if (size == 0 || index >= available / size) return 0;
    return layout.number(bytes + index * size, size);
}

}  // namespace

bool isSignedType(std::uint16_t type) {
    return type == tiff::kSByte || type == tiff::kSShort || type == tiff::kSLong || type == tiff::kSRational ||
           type == tiff::kSLong8;
}

std::uint64_t RawIfd::linkPosition() const {
    const std::uint64_t entriesEnd =
        addOrMax(offset + layout.entryCountSize(), multiplyOrMax(layout.entrySize(), entryCount));
    // Classic: 32-bit, as the library computes every position: an IFD at
    // 0xFFFFFFFF with no entries has its link at offset 1.
    return layout.bigTiff ? entriesEnd : static_cast<std::uint32_t>(entriesEnd);
}

std::uint64_t RawIfd::size() const {
    return addOrMax(layout.entryCountSize() + layout.linkSize(), multiplyOrMax(layout.entrySize(), entryCount));
}

RawIfd readRawIfd(ByteSource& source, const Layout& layout, std::uint64_t offset, std::uint64_t maxEntries) {
    return readRawIfdKeeping(source, layout, offset, maxEntries, nullptr);
}

RawIfd readRawIfdKeeping(ByteSource& source, const Layout& layout, std::uint64_t offset, std::uint64_t maxEntries,
                         const TagSet* kept) {
    RawIfd ifd;
    ifd.layout = layout;
    ifd.offset = offset;
    const std::uint64_t length = source.length();
    bool ok = true;
    std::uint8_t count[8];
    const std::size_t countSize = layout.entryCountSize();
    ifd.countWhole = readZeroFilled(source, offset, countSize, count, ok) == countSize;
    ifd.entryCount = layout.number(count, countSize);

    // Only the entries that can be in the file are read: the room is
    // bounded by the file's length, not by the count.
    const std::uint64_t first = addOrMax(offset, countSize);
    const std::uint32_t entrySize = layout.entrySize();
    const std::uint64_t inFile = first >= length ? 0 : (length - first) / entrySize;
    const std::uint64_t whole = std::min(ifd.entryCount, inFile);
    const std::uint64_t wanted = std::min(whole, maxEntries);
    ifd.entriesCut = ifd.entryCount - whole;
    ifd.entriesNotRead = whole - wanted;
    if (wanted > 0) {
        // All of the table in one read, or a piece at a time for a caller
        // that keeps few of its entries.
        const std::uint64_t perRead = kept ? kKeptTablePiece / entrySize : wanted;
        // Not zeroed first: each read fills what it does not bring with 0.
        const std::size_t tableBytes = static_cast<std::size_t>(std::min(wanted, perRead)) * entrySize;
        std::unique_ptr<std::uint8_t[]> table(new std::uint8_t[tableBytes]);
        if (!kept) ifd.entries.reserve(static_cast<std::size_t>(wanted));
        const DecodeEntry decode = decoderFor(layout);
        std::uint64_t complete = 0;  // entries read whole so far
        while (complete < wanted) {
            const std::uint64_t ask = std::min(wanted - complete, perRead);
            const std::uint64_t at = first + entrySize * complete;
            const std::size_t arrived =
                readZeroFilled(source, at, static_cast<std::size_t>(ask) * entrySize, table.get(), ok);
            const std::uint64_t got = arrived / entrySize;
            for (std::uint64_t e = 0; e < got; ++e) {
                const std::uint8_t* bytes = table.get() + static_cast<std::size_t>(e) * entrySize;
                if (kept && !kept->test(static_cast<std::uint16_t>(layout.number(bytes, 2)))) continue;
                ifd.entries.push_back(decode(bytes, at + entrySize * e));
            }
            complete += got;
            if (got < ask) break;
        }
        ifd.entriesCut += wanted - complete;  // the file was shorter than it said
    }
    const std::uint64_t cutAt = first + entrySize * whole;  // within the file: no wrap
    if (whole < ifd.entryCount && cutAt < length) {
        std::uint8_t partial[20];
        readZeroFilled(source, cutAt, entrySize, partial, ok);
        ifd.cutEntry = decoderFor(layout)(partial, cutAt);
    }

    std::uint8_t link[8];
    const std::size_t linkSize = layout.linkSize();
    ifd.linkWhole = readZeroFilled(source, ifd.linkPosition(), linkSize, link, ok) == linkSize;
    ifd.link = layout.number(link, linkSize);
    ifd.readFailed = !ok;
    return ifd;
}

ValueBytes readValueBytes(ByteSource& source, const RawEntry& entry, std::size_t limit) {
    ValueBytes value;
    value.layout = entry.layout;
    ValueSpan span = valueSpan(entry);
    auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(span.length, limit));
    if (span.inField) {
        value.bytes.assign(entry.fieldBytes, entry.fieldBytes + wanted);
        value.complete = wanted == span.length;
        return value;
    }
    // Never more room than the file has from the offset on.
    std::uint64_t length = source.length();
    std::uint64_t available = span.offset >= length ? 0 : length - span.offset;
    value.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(wanted, available)));
    std::size_t arrived = 0;
    if (!value.bytes.empty() && !source.read(span.offset, value.bytes.size(), value.bytes.data(), arrived)) {
        value.readFailed = true;
        value.bytes.clear();
        return value;
    }
    value.bytes.resize(arrived);
    value.complete = !span.overflows && arrived == span.length;
    return value;
}

std::uint64_t unsignedElement(const ValueBytes& value, std::uint16_t type, std::size_t index) {
    return element(value.layout, value.bytes.data(), value.bytes.size(), type, index);
}

std::uint64_t fieldElement(const RawEntry& entry, std::size_t index) {
    return element(entry.layout, entry.fieldBytes, entry.layout.valueFieldSize(), entry.type, index);
}

}  // namespace tool
