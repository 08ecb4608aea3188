// Decoding values from the bytes the raw reader gives.
#include "tiff/entry_values.h"

#include <algorithm>
#include <cstring>

#include "tiff/tiff_fields.h"

namespace tool {
namespace {

constexpr std::uint16_t kTagXmp = 700;

// The strings of an ASCII value, each of which costs the room a string
// takes out of `budget`: a value of NULs would otherwise hold 32 bytes of
// memory for each byte read. Where the budget runs out the strings end,
// and the value is cut.
void splitAtNuls(const std::vector<std::uint8_t>& bytes, std::vector<std::string>& strings, std::size_t* budget,
                 bool& cut) {
    auto pay = [&] {
        if (budget == nullptr) return true;
        if (*budget < sizeof(std::string)) return false;
        *budget -= sizeof(std::string);
        return true;
    };
    std::string current;
    for (std::uint8_t byte : bytes) {
        if (byte == 0) {
            if (!pay()) {
                cut = true;
                return;
            }
            strings.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(static_cast<char>(byte));
        }
    }
    // Bytes after the last NUL (or a value without one) are a string too.
    if (!current.empty()) {
        if (pay()) strings.push_back(std::move(current));
        else cut = true;
    }
}

bool isBytesType(const RawEntry& entry) { return entry.type == tiff::kByte || entry.type == tiff::kUndefined; }
bool isText(const RawEntry& entry) { return entry.type == tiff::kAscii || (entry.tag == kTagXmp && isBytesType(entry)); }

// The most bytes of the entry's value decodeValues reads. In-field values
// cost nothing; the budget is for reads from the file.
std::size_t readLimit(const RawEntry& entry, const ValueSpan& span, std::size_t budget) {
    std::size_t limit;
    if (isText(entry))
        limit = kMostTextBytes;
    else if (isBytesType(entry) && span.length > kLongestByteList)
        limit = kBlobHeadBytes;
    else
        limit = kMostElements * elementSize(entry);
    return span.inField ? limit : std::min(limit, budget);
}

}  // namespace

void spendValueBytes(const ByteSource& source, const RawEntry& entry, std::size_t& budget) {
    if (elementSize(entry) == 0) return;
    const ValueSpan span = valueSpan(entry);
    if (span.inField) return;
    // What readValueBytes reads: no more than the file has from the offset on.
    const std::uint64_t length = source.length();
    const std::uint64_t available = span.offset >= length ? 0 : length - span.offset;
    budget -= static_cast<std::size_t>(
        std::min<std::uint64_t>({span.length, readLimit(entry, span, budget), available}));
}

EntryValues decodeValues(ByteSource& source, const RawEntry& entry, std::size_t& budget) {
    EntryValues values;
    const std::size_t size = elementSize(entry);
    if (size == 0) return values;
    const ValueSpan span = valueSpan(entry);
    const std::uint64_t length = span.length;
    const bool bytesType = isBytesType(entry);
    const bool text = isText(entry);
    ValueBytes read = readValueBytes(source, entry, readLimit(entry, span, budget));
    if (!span.inField) budget -= std::min(budget, read.bytes.size());
    const std::vector<std::uint8_t>& bytes = read.bytes;
    const Layout& layout = read.layout;
    values.truncated = !read.complete;

    if (text) {
        values.kind = EntryValues::Kind::kStrings;
        if (entry.type == tiff::kAscii)
            splitAtNuls(bytes, values.strings, span.inField ? nullptr : &budget, values.truncated);
        else  // XMP: one packet of XML, without the padding NULs some writers add
            values.strings.emplace_back(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
        return values;
    }
    if (bytesType && length > kLongestByteList) {
        values.kind = EntryValues::Kind::kBlob;
        values.length = length;
        values.blobHead.assign(bytes.begin(), bytes.end());
        values.truncated = false;  // a blob's head is what it is meant to show
        return values;
    }
    const std::size_t elements = bytes.size() / size;
    switch (entry.type) {
        case tiff::kRational:
        case tiff::kSRational:
            values.kind = EntryValues::Kind::kRationals;
            for (std::size_t i = 0; i < elements; ++i) {
                std::uint64_t numerator = layout.number(&bytes[i * size], 4);
                std::uint64_t denominator = layout.number(&bytes[i * size + 4], 4);
                if (isSignedType(entry.type))
                    values.rationals.push_back({signedOf(numerator, 4), signedOf(denominator, 4)});
                else
                    values.rationals.push_back(
                        {static_cast<std::int64_t>(numerator), static_cast<std::int64_t>(denominator)});
            }
            break;
        case tiff::kFloat:
            values.kind = EntryValues::Kind::kReals;
            for (std::size_t i = 0; i < elements; ++i) {
                auto bits = static_cast<std::uint32_t>(layout.number(&bytes[i * size], 4));
                float real;
                std::memcpy(&real, &bits, sizeof real);
                values.reals.push_back(real);
            }
            break;
        case tiff::kDouble:
            values.kind = EntryValues::Kind::kReals;
            for (std::size_t i = 0; i < elements; ++i) {
                std::uint64_t bits = layout.number(&bytes[i * size], 8);
                double real;
                std::memcpy(&real, &bits, sizeof real);
                values.reals.push_back(real);
            }
            break;
        default:
            values.kind = EntryValues::Kind::kIntegers;
            for (std::size_t i = 0; i < elements; ++i) {
                std::uint64_t value = layout.number(&bytes[i * size], size);
                values.integers.push_back(isSignedType(entry.type) ? signedOf(value, size)
                                                                   : static_cast<std::int64_t>(value));
            }
            values.unsigned64 = size == 8 && !isSignedType(entry.type);
    }
    return values;
}

}  // namespace tool
