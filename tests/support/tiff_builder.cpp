// The test TIFF writer.
#include "tiff_builder.h"

#include <algorithm>
#include <stdexcept>

namespace tifftest {

// Keeps only the low 16 bits, low byte first: 0x1234 becomes 34 12, and 65,536 becomes 0.
Bytes le16(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
Bytes le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
// Adds up the sizes first so that the result is allocated once. The parts are copied, so growing a
// buffer with `data = cat({data, more})` copies all of it on every step.
Bytes cat(std::initializer_list<Bytes> parts) {
    std::size_t size = 0;
    for (const Bytes& part : parts) size += part.size();
    Bytes out;
    out.reserve(size);
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
// A `length` beyond the end lengthens the bytes with zeros instead of cutting them.
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}
Bytes entryBytes(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    return cat({le16(tag), le16(type), le32(count), le32(value)});
}
Bytes header(std::uint32_t firstIfd) { return cat({{'I', 'I'}, le16(42), le32(firstIfd)}); }
// The count is the number of parts, whatever their length, so a part that is not 12 bytes long
// shifts the entries after it and the link.
Bytes ifdOf(std::initializer_list<Bytes> entries, std::uint32_t link) {
    Bytes ifd = le16(static_cast<std::uint32_t>(entries.size()));
    for (const Bytes& entry : entries) ifd.insert(ifd.end(), entry.begin(), entry.end());
    return cat({ifd, le32(link)});
}

TiffBuilder& TiffBuilder::ifd() {
    ifds_.emplace_back();
    return *this;
}

TiffBuilder& TiffBuilder::raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    // Entries go to the IFD opened last; with none open, back() below would be undefined
    // behaviour.
    if (ifds_.empty()) throw std::logic_error("TiffBuilder: entry before ifd()");
    ifds_.back().push_back(Entry{tag, type, count, value, {}});
    return *this;
}

// The value stays 0 here because build() works out the offset once the layout is known. Non-empty
// `values` mark the entry as carrying its own data; with empty ones it is written like a raw entry
// of value 0.
TiffBuilder& TiffBuilder::outOfLine(std::uint16_t tag, std::uint16_t type, std::uint32_t count, Bytes values) {
    raw(tag, type, count, 0);
    ifds_.back().back().values = std::move(values);
    return *this;
}

TiffBuilder& TiffBuilder::shortValue(std::uint16_t tag, std::uint16_t v) { return raw(tag, kShort, 1, v); }
TiffBuilder& TiffBuilder::longValue(std::uint16_t tag, std::uint32_t v) { return raw(tag, kLong, 1, v); }

TiffBuilder& TiffBuilder::shorts(std::uint16_t tag, std::vector<std::uint16_t> values) {
    Bytes data;
    for (auto v : values) data = cat({data, le16(v)});
    auto count = static_cast<std::uint32_t>(values.size());
    // Up to two shorts fit the four-byte field and are packed low byte first: {1, 2} becomes
    // 0x00020001. valuesInForm() unpacks them again and turns each one for a big-endian file. The
    // cast on the top byte keeps the shift out of the sign bit of int.
    if (data.size() <= 4) {
        data.resize(4);
        return raw(tag, kShort, count, data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24);
    }
    return outOfLine(tag, kShort, count, data);
}

TiffBuilder& TiffBuilder::longs(std::uint16_t tag, std::vector<std::uint32_t> values) {
    if (values.size() == 1) return longValue(tag, values[0]);
    Bytes data;
    for (auto v : values) data = cat({data, le32(v)});
    return outOfLine(tag, kLong, static_cast<std::uint32_t>(values.size()), data);
}

TiffBuilder& TiffBuilder::bytes(std::uint16_t tag, std::vector<std::uint8_t> values) {
    auto count = static_cast<std::uint32_t>(values.size());
    if (values.size() <= 4) {
        values.resize(4);
        return raw(tag, kByte, count,
                   values[0] | values[1] << 8 | values[2] << 16 | std::uint32_t(values[3]) << 24);
    }
    return outOfLine(tag, kByte, count, values);
}

TiffBuilder& TiffBuilder::ascii(std::uint16_t tag, const std::string& text) {
    Bytes data(text.begin(), text.end());
    // The terminating zero is part of the count: "abc" has count 4 and stays in the field, while
    // "abcd" has count 5 and goes out of line.
    data.push_back(0);
    auto count = static_cast<std::uint32_t>(data.size());
    if (data.size() <= 4) {
        data.resize(4);
        return raw(tag, kAscii, count, data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24);
    }
    return outOfLine(tag, kAscii, count, data);
}

// Eight bytes, so build() places them after the table in a classic file but inside the field in a
// BigTIFF one.
TiffBuilder& TiffBuilder::rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    return outOfLine(tag, kRational, 1, cat({le32(numerator), le32(denominator)}));
}

TiffBuilder& TiffBuilder::trailer(Bytes data) {
    trailer_ = cat({trailer_, data});
    return *this;
}

namespace {

// Bytes of one value of `type`; 0 for a type TIFF does not define.
std::uint32_t typeSize(std::uint16_t type) {
    static const std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    // The elements are one byte each, so sizeof is also their number, and a type past the end
    // gives 0.
    return type < sizeof kSizes ? kSizes[type] : 0;
}

// The unit whose bytes a byte order turns: a rational's halves.
std::uint32_t orderUnit(std::uint16_t type) { return type == kRational || type == 10 ? 4 : typeSize(type); }

std::uint32_t countSize(const Form& form) { return form.bigTiff ? 8 : 2; }
std::uint32_t entrySize(const Form& form) { return form.bigTiff ? 20 : 12; }
std::uint32_t linkSize(const Form& form) { return form.bigTiff ? 8 : 4; }
std::uint32_t fieldSize(const Form& form) { return form.bigTiff ? 8 : 4; }
std::uint32_t headerSize(const Form& form) { return form.bigTiff ? 16 : 8; }
// Rounds up to a multiple of 2 in a classic file and of 8 in BigTIFF: 13 becomes 14 or 16.
std::uint32_t aligned(const Form& form, std::uint32_t v) {
    const std::uint32_t to = form.bigTiff ? 8 : 2;
    return (v + to - 1) / to * to;
}
std::uint32_t ifdSize(const Form& form, std::size_t entries) {
    return countSize(form) + entrySize(form) * static_cast<std::uint32_t>(entries) + linkSize(form);
}

// Writes `value` as `size` bytes in the form's order at `at`.
void putNumber(const Form& form, std::uint64_t value, std::size_t size, std::uint8_t* at) {
    // Byte i of the value, counted from the lowest, goes to place i, or to the mirrored place in
    // big-endian order: 0x0102 in two bytes is 02 01 or 01 02. `size` must not exceed 8, or the
    // shift would reach the width of the value.
    for (std::size_t i = 0; i < size; ++i) at[form.bigEndian ? size - 1 - i : i] = std::uint8_t(value >> (8 * i));
}

}  // namespace

Bytes number(const Form& form, std::uint64_t value, std::size_t size) {
    Bytes out(size);
    putNumber(form, value, size, out.data());
    return out;
}

Bytes header(const Form& form, std::uint64_t firstIfd) {
    Bytes order = form.bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    if (!form.bigTiff) return cat({order, number(form, 42, 2), number(form, firstIfd, 4)});
    // After the version come the size of an offset, 8, and a zero word; with the 8-byte offset
    // this makes the 16 bytes that headerSize() reports.
    return cat({order, number(form, 43, 2), number(form, 8, 2), number(form, 0, 2), number(form, firstIfd, 8)});
}

Bytes entryBytes(const Form& form, std::uint16_t tag, std::uint16_t type, std::uint64_t count, Bytes field) {
    // In one buffer: tables of 65,535 entries are built this way.
    const std::size_t countBytes = form.bigTiff ? 8 : 4;  // the entry's count, not the IFD's
    // Short values sit at the start of the field in both byte orders, with zeros after them;
    // longer ones are cut to the field.
    field.resize(fieldSize(form));
    Bytes out(4 + countBytes + field.size());
    putNumber(form, tag, 2, out.data());
    putNumber(form, type, 2, out.data() + 2);
    putNumber(form, count, countBytes, out.data() + 4);
    std::copy(field.begin(), field.end(), out.begin() + 4 + static_cast<std::ptrdiff_t>(countBytes));
    return out;
}

Bytes TiffBuilder::valuesInForm(const Entry& e) const {
    // Multiplied in 64 bits: 0x40000000 LONGs take 2^32 bytes, which would wrap to 0 in 32 bits
    // and seem to fit the field.
    const std::uint64_t length = std::uint64_t{e.count} * typeSize(e.type);
    Bytes values = e.values;
    if (values.empty()) {
        if (typeSize(e.type) == 0) return le32(e.value);  // a type TIFF does not define: the field as it stands
        // The empty result tells build() to write the value as one number as wide as the field.
        if (length > 4) return {};                        // the field holds an offset
        values = le32(e.value);  // the whole field, beyond the count too
    }
    // Each value is turned on its own, so the SHORT pair 01 00 02 00 becomes 00 01 00 02, and a
    // rational keeps its numerator first. Single-byte types stay as they are.
    const std::uint32_t unit = orderUnit(e.type);
    if (form_.bigEndian && unit > 1)
        for (std::size_t at = 0; at + unit <= values.size(); at += unit)
            std::reverse(values.begin() + static_cast<std::ptrdiff_t>(at),
                         values.begin() + static_cast<std::ptrdiff_t>(at + unit));
    return values;
}

// Must make the same choice between field and data area as build(), and pad the same way, or the
// offsets from ifdOffset() would miss the IFDs.
std::uint32_t TiffBuilder::outOfLineSize(const Entry& e) const {
    if (e.values.empty()) return 0;
    const Bytes values = valuesInForm(e);
    return values.size() <= fieldSize(form_) ? 0 : aligned(form_, static_cast<std::uint32_t>(values.size()));
}

// Each IFD is followed by its own out-of-line values. In a classic file whose first IFD holds one
// rational, the second starts at 8 (header) + 18 (table) + 8 (values) = 34.
std::uint32_t TiffBuilder::ifdOffset(std::size_t index) const {
    std::uint32_t offset = headerSize(form_);
    for (std::size_t i = 0; i < index; ++i) {
        offset += aligned(form_, ifdSize(form_, ifds_[i].size()));
        for (const Entry& e : ifds_[i]) offset += outOfLineSize(e);
    }
    return offset;
}

std::uint32_t TiffBuilder::entryOffset(std::size_t index, std::size_t entry) const {
    return ifdOffset(index) + countSize(form_) + entrySize(form_) * static_cast<std::uint32_t>(entry);
}

Bytes TiffBuilder::build() const {
    Bytes out = header(form_, ifds_.empty() ? 0 : headerSize(form_));
    for (std::size_t i = 0; i < ifds_.size(); ++i) {
        const auto& entries = ifds_[i];
        // Values start after the padded table, so its size has to be known before any entry is
        // written.
        const std::uint32_t dataOffset = ifdOffset(i) + aligned(form_, ifdSize(form_, entries.size()));
        Bytes table = number(form_, entries.size(), countSize(form_));
        Bytes data;
        for (const Entry& e : entries) {
            Bytes values = valuesInForm(e);
            Bytes field;
            if (e.values.empty() && values.empty()) {
                field = number(form_, e.value, fieldSize(form_));  // an offset as it stands
            } else if (values.size() <= fieldSize(form_)) {
                field = values;
            } else {
                // The offset is taken before the values are appended, so it points at their first
                // byte.
                field = number(form_, dataOffset + data.size(), fieldSize(form_));
                data = cat({data, values});
                // Padding after every entry keeps the next offset aligned and adds up to the sum
                // of outOfLineSize() that ifdOffset() counts on.
                data.resize(aligned(form_, static_cast<std::uint32_t>(data.size())));
            }
            table = cat({table, entryBytes(form_, e.tag, e.type, e.count, field)});
        }
        // The next IFD is not written yet, so its place is computed; the last link is 0 and ends
        // the chain.
        const std::uint32_t next = i + 1 < ifds_.size() ? ifdOffset(i + 1) : 0;
        table = cat({table, number(form_, next, linkSize(form_))});
        table.resize(aligned(form_, static_cast<std::uint32_t>(table.size())));  // the next IFD on its boundary
        out = cat({out, table, data});
    }
    // Nothing points at the trailer, and coming last it moves no offset.
    return cat({out, trailer_});
}

}  // namespace tifftest
