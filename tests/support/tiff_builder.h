// A tiny TIFF writer for tests: each case states its bytes in a line or two.
//
//   Bytes file = TiffBuilder()
//       .ifd().shortValue(kImageWidth, 640).rational(kXResolution, 300, 1)
//       .ifd().longValue(kImageWidth, 160)
//       .build();
//
// Layout: the 8-byte "II" header, then each IFD (count, 12-byte entries,
// link) followed by the values of its entries that do not fit in the value
// field, each on an even offset. Links chain the IFDs in order; the last
// link is 0. `le16`, `le32` and `cat` build hostile byte strings by hand.
//
// TiffBuilder(Form{true, true}) writes the same IFDs big-endian ("MM")
// and/or as BigTIFF (version 43, 16-byte header, 8-byte counts, 20-byte
// entries, 8-byte links and value fields; IFDs and values on 8-byte boundaries).
// Entries are stated as for a little-endian classic file: each value is
// turned into the form's byte order element by element, and moves into the
// value field when it fits there. A raw() entry's value field stands as
// given: its bytes when the values fit in 4 bytes, else an offset.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tifftest {

using Bytes = std::vector<std::uint8_t>;

// Tag numbers used by the tests.
enum Tag : std::uint16_t {
    kNewSubfileType = 254,
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kImageDescription = 270,
    kStripOffsets = 273,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPageNumber = 297,
    kSoftware = 305,
    kExifIfd = 34665,
    kDateTimeOriginal = 36867,
};

// Field types.
enum Type : std::uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kUndefined = 7,
};

Bytes le16(std::uint32_t v);
Bytes le32(std::uint32_t v);
Bytes cat(std::initializer_list<Bytes> parts);
// The first `length` bytes of `bytes`: a file cut short.
Bytes cut(Bytes bytes, std::size_t length);
// The bytes of `text`, its NULs too.
inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
// An entry's 12 bytes as they stand in the file.
Bytes entryBytes(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);
// The 8-byte "II" header with the first IFD at `firstIfd`.
Bytes header(std::uint32_t firstIfd);
// An IFD as it stands in the file: its entry count, the entries, the link.
Bytes ifdOf(std::initializer_list<Bytes> entries, std::uint32_t link = 0);

// The byte order and offset width of a built file.
struct Form {
    bool bigEndian = false;
    bool bigTiff = false;
};

// `value` in `size` bytes in the form's byte order.
Bytes number(const Form& form, std::uint64_t value, std::size_t size);
// The header of a file of `form` with the first IFD at `firstIfd`.
Bytes header(const Form& form, std::uint64_t firstIfd);
// An entry's bytes in `form`: the value field holds `field`, an offset or
// the value's bytes already in the form's order.
Bytes entryBytes(const Form& form, std::uint16_t tag, std::uint16_t type, std::uint64_t count, Bytes field);

class TiffBuilder {
public:
    explicit TiffBuilder(Form form = {}) : form_(form) {}
    TiffBuilder& ifd();
    // An entry whose value field holds `value` as it stands.
    TiffBuilder& raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value);
    // An entry whose values lie after the IFD; the value field holds their offset.
    TiffBuilder& outOfLine(std::uint16_t tag, std::uint16_t type, std::uint32_t count, Bytes values);
    TiffBuilder& shortValue(std::uint16_t tag, std::uint16_t v);
    TiffBuilder& longValue(std::uint16_t tag, std::uint32_t v);
    TiffBuilder& shorts(std::uint16_t tag, std::vector<std::uint16_t> values);
    TiffBuilder& longs(std::uint16_t tag, std::vector<std::uint32_t> values);
    TiffBuilder& bytes(std::uint16_t tag, std::vector<std::uint8_t> values);
    // ASCII with its NUL; in the value field when 4 bytes or fewer.
    TiffBuilder& ascii(std::uint16_t tag, const std::string& text);
    TiffBuilder& rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
    // Bytes appended after everything else (image data, say).
    TiffBuilder& trailer(Bytes data);

    Bytes build() const;
    // Offset of IFD `index` (from 0) in the built file.
    std::uint32_t ifdOffset(std::size_t index) const;
    // Offset of entry `entry` (from 0) of IFD `index` in the built file.
    std::uint32_t entryOffset(std::size_t index, std::size_t entry) const;
    const Form& form() const { return form_; }

private:
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
        Bytes values;  // empty: the value field holds `value`
    };
    // The entry's values in the form's order; empty for a raw() entry
    // whose field holds an offset.
    Bytes valuesInForm(const Entry& e) const;
    // Bytes the entry's values take after the IFD, padding included.
    std::uint32_t outOfLineSize(const Entry& e) const;

    Form form_;
    std::vector<std::vector<Entry>> ifds_;
    Bytes trailer_;
};

}  // namespace tifftest
