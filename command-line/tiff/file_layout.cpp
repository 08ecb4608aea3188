// Reading a header of either byte order and either offset width.
#include "tiff/file_layout.h"

#include <algorithm>

#include "tiff/tiff_fields.h"

namespace tool {
namespace {

// Turns the first bytes of a source into a FileHeader with a single read. Each step sets what the
// next relies on: byte order before the version is decoded, version before the header size and
// offset width are known. A failed check returns at once with a problem text, keeping the fields
// set so far; kTiff is set only at the end.
constexpr std::uint16_t kBigTiffOffsetSize = 8;
constexpr std::size_t kLongestHeader = 16;

}  // namespace

FileHeader readFileHeader(ByteSource& source) {
    FileHeader header;
    // Zeroed because a short file fills only part of it, and the byte-order tests run before
    // arrived is checked.
    std::uint8_t bytes[kLongestHeader] = {};
    std::size_t arrived = 0;
    if (!source.read(0, sizeof bytes, bytes, arrived)) {
        header.state = FileHeader::State::kReadFailed;
        header.problem = "cannot read the header";
        return header;
    }
    header.byteOrder.assign(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(arrived, 2));
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    const bool big = bytes[0] == 'M' && bytes[1] == 'M';
    // A file holding just "II" has no version word, so it stays at the default kNotTiff, not
    // kShort.
    if (arrived < 4 || (!little && !big)) {
        header.problem = "not a TIFF file";
        return header;
    }
    header.layout.bigEndian = big;
    auto version = static_cast<std::uint16_t>(header.layout.number(bytes + 2, 2));
    // A little-endian version word is taken as the library takes it, by its
    // low byte, so that every file the exports read is read here too.
    if (little && (version & 0xFF) == tiff::kVersion) version = tiff::kVersion;
    if (version != tiff::kVersion && version != tiff::kBigTiffVersion) {
        header.problem = "not a TIFF file";
        return header;
    }
    header.version = version;
    header.layout.bigTiff = version == tiff::kBigTiffVersion;
    // Ten bytes are enough for a classic header of 8 but leave a BigTIFF one of 16 kShort.
    if (arrived < header.layout.headerSize()) {
        header.state = FileHeader::State::kShort;
        header.problem = "the file ends inside the " + std::to_string(header.layout.headerSize()) + "-byte header";
        return header;
    }
    if (!header.layout.bigTiff) {
        header.firstIfdOffset = header.layout.number(bytes + 4, 4);
    } else {
        const std::uint64_t offsetSize = header.layout.number(bytes + 4, 2);
        const std::uint64_t reserved = header.layout.number(bytes + 6, 2);
        if (offsetSize != kBigTiffOffsetSize || reserved != 0) {
            header.state = FileHeader::State::kBadBigTiff;
            header.problem = std::string(kUnreadBigTiffHeader) + std::to_string(offsetSize) + " and reserved word " +
                             std::to_string(reserved) + " (8 and 0 expected)";
            return header;
        }
        header.firstIfdOffset = header.layout.number(bytes + 8, 8);
    }
    // The first IFD offset is not judged here: 0 or one past the end still gives kTiff.
    header.state = FileHeader::State::kTiff;
    return header;
}

}  // namespace tool
