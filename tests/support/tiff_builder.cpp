// The test TIFF writer.
#include "tiff_builder.h"

#include <stdexcept>

namespace tifftest {

Bytes le16(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
Bytes le32(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}
Bytes entryBytes(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    return cat({le16(tag), le16(type), le32(count), le32(value)});
}
Bytes header(std::uint32_t firstIfd) { return cat({{'I', 'I'}, le16(42), le32(firstIfd)}); }

TiffBuilder& TiffBuilder::ifd() {
    ifds_.emplace_back();
    return *this;
}

TiffBuilder& TiffBuilder::raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    if (ifds_.empty()) throw std::logic_error("TiffBuilder: entry before ifd()");
    ifds_.back().push_back(Entry{tag, type, count, value, {}});
    return *this;
}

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
    data.push_back(0);
    auto count = static_cast<std::uint32_t>(data.size());
    if (data.size() <= 4) {
        data.resize(4);
        return raw(tag, kAscii, count, data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t(data[3]) << 24);
    }
    return outOfLine(tag, kAscii, count, data);
}

TiffBuilder& TiffBuilder::rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    return outOfLine(tag, kRational, 1, cat({le32(numerator), le32(denominator)}));
}

TiffBuilder& TiffBuilder::trailer(Bytes data) {
    trailer_ = cat({trailer_, data});
    return *this;
}

namespace {
std::uint32_t ifdSize(std::size_t entries) { return 2 + 12 * static_cast<std::uint32_t>(entries) + 4; }
std::uint32_t even(std::uint32_t v) { return v + (v & 1); }
}  // namespace

std::uint32_t TiffBuilder::ifdOffset(std::size_t index) const {
    std::uint32_t offset = 8;
    for (std::size_t i = 0; i < index; ++i) {
        offset += ifdSize(ifds_[i].size());
        for (const Entry& e : ifds_[i]) offset = even(offset + static_cast<std::uint32_t>(e.values.size()));
    }
    return offset;
}

std::uint32_t TiffBuilder::entryOffset(std::size_t index, std::size_t entry) const {
    return ifdOffset(index) + 2 + 12 * static_cast<std::uint32_t>(entry);
}

Bytes TiffBuilder::build() const {
    Bytes out = header(ifds_.empty() ? 0 : 8);
    for (std::size_t i = 0; i < ifds_.size(); ++i) {
        const auto& entries = ifds_[i];
        std::uint32_t dataOffset = ifdOffset(i) + ifdSize(entries.size());
        Bytes table = le16(static_cast<std::uint32_t>(entries.size()));
        Bytes data;
        for (const Entry& e : entries) {
            std::uint32_t value = e.value;
            if (!e.values.empty()) {
                value = dataOffset + static_cast<std::uint32_t>(data.size());
                data = cat({data, e.values});
                if (data.size() & 1) data.push_back(0);
            }
            table = cat({table, entryBytes(e.tag, e.type, e.count, value)});
        }
        std::uint32_t next = i + 1 < ifds_.size() ? ifdOffset(i + 1) : 0;
        out = cat({out, table, le32(next), data});
    }
    return cat({out, trailer_});
}

}  // namespace tifftest
