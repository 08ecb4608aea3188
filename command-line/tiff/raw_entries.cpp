// Reading raw entries: one read for an IFD's count, one for its entries,
// one for its link, so that an IFD costs three reads whatever its size.
#include "tiff/raw_entries.h"

#include <algorithm>

#include "tiff/tiff_fields.h"

namespace tool {
namespace {

std::uint32_t le16(const std::uint8_t* p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads `size` bytes at `offset`; the bytes that are not there stay 0.
// Returns how many arrived, or false in `ok` when the read failed.
std::size_t readZeroFilled(ByteSource& source, std::uint64_t offset, std::size_t size, std::uint8_t* out, bool& ok) {
    std::fill(out, out + size, 0);
    std::size_t arrived = 0;
    if (!source.read(offset, size, out, arrived)) {
        ok = false;
        std::fill(out, out + size, 0);
        return 0;
    }
    return arrived;
}

RawEntry decodeEntry(const std::uint8_t* bytes, std::uint64_t position) {
    RawEntry entry;
    entry.tag = static_cast<std::uint16_t>(le16(bytes));
    entry.type = static_cast<std::uint16_t>(le16(bytes + 2));
    entry.count = le32(bytes + 4);
    entry.valueField = le32(bytes + tiff::kValueFieldOffset);
    std::copy(bytes + tiff::kValueFieldOffset, bytes + tiff::kEntrySize, entry.fieldBytes);
    entry.position = position;
    return entry;
}

}  // namespace

ValueSpan valueSpan(const RawEntry& entry) {
    ValueSpan span;
    std::uint32_t size = tiff::typeSize(entry.type);
    span.knownType = size != 0;
    span.length = std::uint64_t{entry.count} * size;
    span.inField = span.length <= tiff::kValueFieldSize;
    span.offset = span.inField ? entry.position + tiff::kValueFieldOffset : entry.valueField;
    return span;
}

std::uint64_t RawIfd::linkPosition() const {
    // 32-bit, as the library computes every position: an IFD at 0xFFFFFFFF
    // with no entries has its link at offset 1.
    return static_cast<std::uint32_t>(offset + tiff::kEntryCountSize + std::uint64_t{tiff::kEntrySize} * entryCount);
}

std::uint64_t RawIfd::size() const {
    return tiff::kEntryCountSize + std::uint64_t{tiff::kEntrySize} * entryCount + tiff::kLinkSize;
}

RawIfd readRawIfd(ByteSource& source, std::uint64_t offset, std::uint32_t maxEntries) {
    RawIfd ifd;
    ifd.offset = offset;
    bool ok = true;
    std::uint8_t count[tiff::kEntryCountSize];
    ifd.countWhole = readZeroFilled(source, offset, sizeof count, count, ok) == sizeof count;
    ifd.entryCount = static_cast<std::uint16_t>(le16(count));

    // Only the entries that can be in the file are read: the room is
    // bounded by the file's length, not by the count.
    const std::uint64_t first = offset + tiff::kEntryCountSize;
    const std::uint64_t length = source.length();
    std::uint64_t inFile = first >= length ? 0 : (length - first) / tiff::kEntrySize;
    auto whole = static_cast<std::uint32_t>(std::min<std::uint64_t>(ifd.entryCount, inFile));
    std::uint32_t wanted = std::min(whole, maxEntries);
    ifd.entriesCut = ifd.entryCount - whole;
    ifd.entriesNotRead = whole - wanted;
    if (wanted > 0) {
        std::vector<std::uint8_t> table(std::size_t{wanted} * tiff::kEntrySize);
        std::size_t arrived = readZeroFilled(source, first, table.size(), table.data(), ok);
        auto complete = static_cast<std::uint32_t>(arrived / tiff::kEntrySize);
        ifd.entriesCut += wanted - complete;  // the file was shorter than it said
        ifd.entries.reserve(complete);
        for (std::uint32_t e = 0; e < complete; ++e)
            ifd.entries.push_back(decodeEntry(table.data() + std::size_t{e} * tiff::kEntrySize,
                                              first + std::uint64_t{tiff::kEntrySize} * e));
    }
    const std::uint64_t cutAt = first + std::uint64_t{tiff::kEntrySize} * whole;
    if (whole < ifd.entryCount && cutAt < length) {
        std::uint8_t partial[tiff::kEntrySize];
        readZeroFilled(source, cutAt, sizeof partial, partial, ok);
        ifd.cutEntry = decodeEntry(partial, cutAt);
    }

    std::uint8_t link[tiff::kLinkSize];
    ifd.linkWhole = readZeroFilled(source, ifd.linkPosition(), sizeof link, link, ok) == sizeof link;
    ifd.link = le32(link);
    ifd.readFailed = !ok;
    return ifd;
}

ValueBytes readValueBytes(ByteSource& source, const RawEntry& entry, std::size_t limit) {
    ValueBytes value;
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
    value.complete = arrived == span.length;
    return value;
}

std::uint32_t unsignedElement(const std::vector<std::uint8_t>& bytes, std::uint16_t type, std::size_t index) {
    std::uint32_t size = tiff::typeSize(type);
    std::size_t at = index * size;
    if (size == 0 || at + size > bytes.size()) return 0;
    const std::uint8_t* p = bytes.data() + at;
    switch (size) {
        case 1: return p[0];
        case 2: return le16(p);
        default: return le32(p);
    }
}

}  // namespace tool
