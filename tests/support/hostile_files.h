// Hostile TIFF files, kept by failure class. The hostile tests run every one
// of them through every export; the fuzzer starts from them; the benchmarks
// time the crafted ones. Each comment says what the file claims and why that
// is dangerous for a reader that trusts it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tiff_builder.h"

namespace tifftest {

struct HostileFile {
    std::string failureClass;  // loop, past-eof, overflow, wrap, truncated, ...
    std::string name;
    Bytes bytes;
};

// A hostile file named but not yet built: a test parameterised by the
// files builds only its own. (Every test program registers its parameters
// at its start, and ctest starts a program per test: built there, the
// megabytes of the crafted files cost a second a start under the
// sanitizers.)
struct HostileRecipe {
    std::string failureClass;
    std::string name;
    std::function<Bytes()> build;
};

// Test reports name a file by its class and name, not by its bytes.
inline void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.failureClass << "/" << file.name; }
inline void PrintTo(const HostileRecipe& file, std::ostream* out) { *out << file.failureClass << "/" << file.name; }

namespace hostile {

constexpr std::uint32_t kMaxEntryCount = 0xFFFF;  // an IFD's 16-bit entry count
constexpr std::uint32_t kFirstIfd = 8;            // right after the header
constexpr std::uint32_t kIfdFixedSize = 2 + 4;    // entry count and link

// The value field of an entry as 4 bytes in file order.
inline std::uint32_t field(std::uint8_t b0, std::uint8_t b1 = 0, std::uint8_t b2 = 0, std::uint8_t b3 = 0) {
    return b0 | b1 << 8 | b2 << 16 | std::uint32_t(b3) << 24;
}

// Builds a chain of `ifds` one-entry IFDs at 8, 26, 44, ...; the last one
// links to `lastLink`.
inline Bytes chainOfWidths(int ifds, std::uint32_t lastLink) {
    constexpr std::uint32_t kIfdSize = kIfdFixedSize + 12;
    Bytes out = header(kFirstIfd);
    for (int i = 0; i < ifds; ++i) {
        std::uint32_t next = i + 1 < ifds ? kFirstIfd + kIfdSize * (i + 1) : lastLink;
        out = cat({out, le16(1), entryBytes(kImageWidth, kShort, 1, 100 + i), le32(next)});
    }
    return out;
}

// The sizes of a form's structures, for the files below built in every
// form: big-endian ("MM") and BigTIFF twins of the little-endian classic
// file, making the same claims in their own widths.
struct FormSizes {
    std::uint32_t header, count, entry, link, field;
};
inline FormSizes sizesOf(const Form& form) {
    return form.bigTiff ? FormSizes{16, 8, 20, 8, 8} : FormSizes{8, 2, 12, 4, 4};
}

// What each entry of sharedEntryTable's table holds.
enum class SharedEntries {
    // ASCII of 2,047 bytes far past the end of the file: every entry a
    // value to place and findings to count.
    kTextsPastTheEnd,
    // One SHORT of a private tag, in the entry's own field: nothing to
    // hold, only 65,535 entries an IFD to visit.
    kShortsInTheirField,
};

// Thousands of distinct IFDs sharing one table of 65,535 entries.
//
// IFD k lies one entry after IFD k - 1, so its entries are entries k,
// k+1, ... of one long table, and its entry count is the end of the value
// field of table entry k - 1: the high half of the field in a classic
// little-endian file, the low half in a big-endian one, the whole field
// in BigTIFF. Every entry's value field ends in 65535 (in a classic file
// 0xFFFFxxxx: for texts the value offset, far past the end of the file;
// for shorts the value and its padding), so every IFD claims the full
// 65,535 entries; in BigTIFF, where the count is the field, a text's 2,047
// bytes are the table's own. The links sit 65,535 entries further on, one
// table entry apart, each pointing to the next IFD; the last link is 0. A
// reader that renders text for every entry, or reads every entry of every
// IFD, does `ifds` x 65,535 entries of work on a file of under a megabyte
// (1.3 MB in BigTIFF).
inline Bytes sharedEntryTable(std::uint32_t ifds, SharedEntries entries = SharedEntries::kTextsPastTheEnd,
                              const Form& form = {}) {
    constexpr std::uint16_t kPrivateTag = 65000;  // no field rules, no name
    const bool texts = entries == SharedEntries::kTextsPastTheEnd;
    const std::uint16_t tag = texts ? std::uint16_t{kImageDescription} : kPrivateTag;
    const std::uint16_t type = texts ? std::uint16_t{kAscii} : std::uint16_t{kShort};
    const std::uint32_t count = texts ? 2047 : 1;
    const FormSizes size = sizesOf(form);
    const std::uint32_t first = size.header;
    auto field = [&](std::uint32_t e) {
        if (form.bigTiff) return number(form, kMaxEntryCount, size.field);
        return number(form, form.bigEndian ? 0xFFFFFFFFu : 0xFFFF0000u + e, size.field);
    };
    Bytes out = cat({header(form, first), number(form, kMaxEntryCount, size.count)});
    out.reserve(first + size.count + std::size_t{size.entry} * (kMaxEntryCount + ifds));
    for (std::uint32_t e = 0; e < kMaxEntryCount; ++e) {
        const Bytes entry = entryBytes(form, tag, type, count, field(e));
        out.insert(out.end(), entry.begin(), entry.end());
    }
    // The link of IFD k lies at the start of table entry 65535 + k; the
    // bytes after it complete that table slot.
    const Bytes slot = entryBytes(form, tag, type, count, field(0));
    for (std::uint32_t k = 0; k < ifds; ++k) {
        const std::uint32_t next = k + 1 < ifds ? first + size.entry * (k + 1) : 0;
        const Bytes link = number(form, next, size.link);
        out.insert(out.end(), link.begin(), link.end());
        out.insert(out.end(), slot.begin() + size.link, slot.end());
    }
    return out;
}

// Three IFDs that overlap. The first has three entries; the second starts
// 12 bytes after it, so its entry count is the high half of the first
// entry's value field and its entries are the first IFD's last two plus the
// next table slot; the third starts 12 bytes after the second in the same
// way. The links are the first words of the table slots after the three
// real entries.
inline Bytes overlappingIfds() {
    constexpr std::uint32_t kCount = 3;
    constexpr std::uint32_t kTable = kFirstIfd + 2;
    const std::uint32_t countInHighHalf = kCount << 16;
    return cat({header(kFirstIfd), le16(kCount),
                entryBytes(kImageWidth, kLong, 1, countInHighHalf | 640),   // high half: IFD 2's count
                entryBytes(kImageLength, kLong, 1, countInHighHalf | 480),  // high half: IFD 3's count
                entryBytes(kXResolution, kLong, 1, 300),
                le32(kTable + 12 - 2), le32(0), le32(0),  // IFD 1's link: IFD 2 at 20
                le32(kTable + 24 - 2), le32(0), le32(0),  // IFD 2's link: IFD 3 at 32
                le32(0), le32(0), le32(0)});              // IFD 3's link: the end
}

// One IFD whose only entry has `type` and `count` and its values at `value`.
inline Bytes oneEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    return cat({header(kFirstIfd), le16(1), entryBytes(tag, type, count, value), le32(0), Bytes(64, 'A')});
}

// A single strip whose offset and count are given as they stand; the
// StripByteCounts entry is the third.
inline TiffBuilder singleStripFile(std::uint32_t stripOffset, std::uint32_t stripByteCount) {
    TiffBuilder file;
    file.ifd()
        .longValue(kImageWidth, 8)
        .longValue(kStripOffsets, stripOffset)
        .longValue(kStripByteCounts, stripByteCount)
        .trailer(Bytes(64, 0x55));
    return file;
}
inline Bytes singleStrip(std::uint32_t stripOffset, std::uint32_t stripByteCount) {
    return singleStripFile(stripOffset, stripByteCount).build();
}

constexpr std::uint16_t kSubIfdsTag = 330;  // SubIFDs: offsets of IFDs listed under their IFD

// sharedEntryTable(ifds, ...)'s IFDs as the sub-IFDs of one IFD at the end
// of the file, which the header names first: a walk of sub-IFDs that
// visits `ifds` x 65,535 entries.
inline Bytes sharedEntryTableAsSubIfds(std::uint32_t ifds, SharedEntries entries) {
    Bytes out = sharedEntryTable(ifds, entries);
    const auto pointers = static_cast<std::uint32_t>(out.size());
    for (std::uint32_t k = 0; k < ifds; ++k) {
        const Bytes pointer = le32(kFirstIfd + 12 * k);
        out.insert(out.end(), pointer.begin(), pointer.end());
    }
    const auto ifd = static_cast<std::uint32_t>(out.size());
    const Bytes pointing = cat({le16(1), entryBytes(kSubIfdsTag, kLong, ifds, pointers), le32(0)});
    out.insert(out.end(), pointing.begin(), pointing.end());
    const Bytes first = le32(ifd);
    std::copy(first.begin(), first.end(), out.begin() + 4);
    return out;
}

// 28 bytes: one IFD whose SubIFDs entry points at the last bytes of the
// file, which claim 65,535 entries: every one past the end, which the
// library reads as entries of zeros (the tool's own reader, of the other
// forms, lists the entries in the file alone).
inline Bytes subIfdPastTheEnd(const Form& form = {}) {
    const FormSizes size = sizesOf(form);
    const std::uint32_t sub = size.header + size.count + size.entry + size.link;
    return cat({header(form, size.header), number(form, 1, size.count),
                entryBytes(form, kSubIfdsTag, kLong, 1, number(form, sub, 4)), number(form, 0, size.link),
                number(form, kMaxEntryCount, size.count)});
}

// One IFD whose SubIFDs entry holds `pointers` offsets, one byte apart in
// a run of 0xFF bytes at the end of the file: as many distinct sub-IFDs,
// each claiming 65,535 entries (in BigTIFF 2^64 - 1) of tag and type
// 0xFFFF and then zeros.
inline Bytes subIfdPointers(std::uint32_t pointers, const Form& form = {}) {
    const FormSizes size = sizesOf(form);
    const std::uint32_t offsetsAt = size.header + size.count + size.entry + size.link;
    const std::uint32_t run = offsetsAt + 4 * pointers;
    Bytes offsets;
    for (std::uint32_t i = 0; i < pointers; ++i) offsets = cat({offsets, number(form, run + i, 4)});
    return cat({header(form, size.header), number(form, 1, size.count),
                entryBytes(form, kSubIfdsTag, kLong, pointers, number(form, offsetsAt, size.field)),
                number(form, 0, size.link), offsets, Bytes(pointers + size.count - 1, 0xFF)});
}

// `subIfds` sub-IFDs of 15 entries that overlap as sharedEntryTable's
// IFDs do, sub-IFD k one entry after the first, every entry an ASCII
// value of 2,048 bytes at one offset whose end, 15, is each sub-IFD's
// entry count: 61,440 entries for 4,096, every one a text of control
// bytes, in a file of under a megabyte. In BigTIFF the count is the whole
// offset, so each sub-IFD claims 983,040 entries, all the file holds after
// it.
inline Bytes subIfdsOverOneText(std::uint32_t subIfds, const Form& form = {}) {
    constexpr std::uint32_t kEntries = 15;
    constexpr std::uint32_t kTextBytes = 2048;
    const FormSizes size = sizesOf(form);
    // The value offset: its end reads as each sub-IFD's count.
    const std::uint32_t text = kEntries << 16 | (form.bigEndian && !form.bigTiff ? kEntries : 0);
    const std::uint32_t count = form.bigTiff ? text : kEntries;
    const std::uint32_t offsetsAt = size.header + size.count + size.entry + size.link;
    const std::uint32_t table = offsetsAt + 4 * subIfds;
    Bytes out = cat({header(form, size.header), number(form, 1, size.count),
                     entryBytes(form, kSubIfdsTag, kLong, subIfds, number(form, offsetsAt, size.field)),
                     number(form, 0, size.link)});
    for (std::uint32_t k = 0; k < subIfds; ++k) out = cat({out, number(form, table + size.entry * k, 4)});
    out = cat({out, number(form, count, size.count)});
    const Bytes entry = entryBytes(form, kImageDescription, kAscii, kTextBytes, number(form, text, size.field));
    for (std::uint32_t e = 0; e < subIfds + kEntries; ++e) out.insert(out.end(), entry.begin(), entry.end());
    out.resize(text, 0);
    for (std::uint32_t i = 0; i < kTextBytes; ++i) out.push_back(static_cast<std::uint8_t>(1 + i % 31));
    return out;
}

// One IFD of `entries` ASCII entries whose values are one run of 8,192
// NULs: with 2,000 of them, 16 MB of value bytes in a file of 32 KB, every
// byte an empty string, which a reader that keeps each string in its own
// object holds in half a gigabyte.
inline Bytes asciiValuesOfNuls(std::uint32_t entries, const Form& form = {}) {
    constexpr std::uint32_t kNuls = 8192;
    const FormSizes size = sizesOf(form);
    const std::uint32_t nuls = size.header + size.count + size.entry * entries + size.link;
    Bytes out = cat({header(form, size.header), number(form, entries, size.count)});
    const Bytes entry = entryBytes(form, kImageDescription, kAscii, kNuls, number(form, nuls, size.field));
    for (std::uint32_t e = 0; e < entries; ++e) out.insert(out.end(), entry.begin(), entry.end());
    return cat({out, number(form, 0, size.link), Bytes(kNuls, 0)});
}

inline std::string hex(std::uint32_t v) {
    const char* digits = "0123456789abcdef";
    std::string out = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xF];
    return out;
}

}  // namespace hostile

// Every hostile file, small enough to run through every export in a test.
// The crafted shared-table file is here with few IFDs; the benchmarks time
// it with thousands.
inline std::vector<HostileRecipe> hostileRecipes() {
    using namespace hostile;
    std::vector<HostileRecipe> files = {
        {"loop", "back_to_the_first_ifd", [] { return chainOfWidths(3, kFirstIfd); }},
        {"loop", "to_a_later_ifd", [] { return chainOfWidths(4, kFirstIfd + 18); }},
        {"loop", "ifd_links_to_itself", [] { return chainOfWidths(1, kFirstIfd); }},
        {"past-eof", "link_past_the_end", [] { return chainOfWidths(2, 0x10000); }},
        {"past-eof", "link_to_the_last_offset", [] { return chainOfWidths(2, 0xFFFFFFFF); }},
        {"past-eof", "first_ifd_past_the_end", [] { return header(0x7FFFFFF0); }},
        // 65535 entries claimed, 100 bytes there: almost all read past the end.
        {"past-eof", "65535_entries_in_100_bytes",
         [] {
             return cat({header(kFirstIfd), le16(kMaxEntryCount), entryBytes(kImageWidth, kShort, 1, 640),
                         entryBytes(kStripOffsets, kLong, 1, 8), entryBytes(kStripByteCounts, kLong, 1, 5000),
                         entryBytes(kXResolution, kRational, 1, 0x7FFFFFF0), Bytes(100 - 8 - 2 - 48, 0x20)});
         }},
        {"truncated", "empty_file", [] { return Bytes{}; }},
        {"truncated", "seven_bytes", [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0}; }},
        {"truncated", "header_only", [] { return header(kFirstIfd); }},
        // The file ends inside the StripByteCounts entry's value field.
        {"truncated", "strip_byte_counts_cut_off",
         [] {
             TiffBuilder file = singleStripFile(8, 900);
             Bytes bytes = file.build();
             bytes.resize(file.entryOffset(0, 2) + 10);
             return bytes;
         }},
        {"overlap", "three_overlapping_ifds", [] { return overlappingIfds(); }},
        {"overlap", "shared_entry_table_of_4_ifds", [] { return sharedEntryTable(4); }},
        {"overflow", "strip_end_wraps_32_bits", [] { return singleStrip(0xFFFFFFF0, 0x20); }},
        {"overflow", "strip_count_all_ones", [] { return singleStrip(8, 0xFFFFFFFF); }},
        {"overflow", "strip_offset_past_file_length", [] { return singleStrip(0x7FFFFFFF, 0x7FFFFFFF); }},
        {"past-eof", "sub_ifd_of_65535_entries_past_the_end", [] { return subIfdPastTheEnd(); }},
        {"overlap", "4096_sub_ifds_of_65535_entries", [] { return subIfdPointers(4096); }},
    };
    // Huge counts for every rendered type, over values in the file and past
    // its end, and value offsets where a 32-bit position would wrap.
    const std::uint16_t renderedTypes[] = {kByte, kAscii, kShort, kLong, kRational};
    const std::uint32_t hugeCounts[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000};
    const std::uint32_t valueOffsets[] = {kFirstIfd + 18, 0x00100000, 0x7FFFFFFF, 0xFFFFFFF0, 0xFFFFFFFE,
                                          0xFFFFFFFF};
    for (std::uint16_t type : renderedTypes) {
        for (std::uint32_t count : hugeCounts)
            files.push_back({"overflow", "type_" + std::to_string(type) + "_count_" + hex(count),
                             [=] { return oneEntry(kImageDescription, type, count, kFirstIfd + 18); }});
        for (std::uint32_t offset : valueOffsets)
            files.push_back({"wrap", "type_" + std::to_string(type) + "_values_at_" + hex(offset),
                             [=] { return oneEntry(kImageDescription, type, 0x7FFFFFFF, offset); }});
    }
    return files;
}

// The same files, built.
inline std::vector<HostileFile> hostileFiles() {
    std::vector<HostileFile> files;
    for (const HostileRecipe& recipe : hostileRecipes())
        files.push_back({recipe.failureClass, recipe.name, recipe.build()});
    return files;
}

}  // namespace tifftest
