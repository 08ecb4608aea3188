// Fuzzing the tool's own reader of TIFF structure over bytes in memory:
// the header of either byte order and width, the chain, every sub-IFD its
// pointers lead to, and each entry's values. It keeps these rules on any
// input, and aborts when one breaks:
//   - the entries read lie wholly in the file, and no more of them than it holds;
//   - an IFD's entries read, cut, left out and not read add up to its count;
//   - a value read is never longer than the limit asked for or the value itself;
//   - the per-file value budget is never overspent;
//   - decoded values stay within their bounds.
// The walk is bounded as the tool's is: each IFD once, at most kMostIfds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "tiff/entry_values.h"
#include "tiff/file_layout.h"
#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"

namespace {

constexpr std::size_t kMostIfds = 256;
constexpr std::size_t kProbeLimit = 64;

void require(bool rule, const char* what) {
    if (rule) return;
    std::fprintf(stderr, "broken rule: %s\n", what);
    std::abort();
}

bool isPointer(const tool::RawEntry& entry) {
    return entry.tag == tiff::kExifIfd || entry.tag == tiff::kGpsIfd || entry.tag == tiff::kInteroperabilityIfd ||
           entry.tag == tiff::kSubIfds;
}

void checkEntry(tool::ByteSource& source, const tool::RawEntry& entry, std::size_t& budget,
                std::vector<std::uint64_t>& pending) {
    const std::uint64_t length = source.length();
    require(entry.position + entry.layout.entrySize() <= length, "an entry lies wholly in the file");
    const tool::ValueSpan span = tool::valueSpan(entry);
    if (span.knownType && !span.overflows)
        require(span.length == entry.count * tool::elementSize(entry), "a value's length is count x size");
    tool::ValueBytes probe = tool::readValueBytes(source, entry, kProbeLimit);
    require(probe.bytes.size() <= kProbeLimit && probe.bytes.size() <= span.length, "a value read is bounded");
    if (!span.inField && !probe.bytes.empty()) require(span.offset < length, "a value read lies in the file");

    const std::size_t before = budget;
    tool::EntryValues values = tool::decodeValues(source, entry, budget);
    require(budget <= before, "the value budget only shrinks");
    require(values.integers.size() <= tool::kMostElements && values.rationals.size() <= tool::kMostElements &&
                values.reals.size() <= tool::kMostElements,
            "at most kMostElements numbers");
    require(values.blobHead.size() <= tool::kBlobHeadBytes, "a blob's head is bounded");
    if (isPointer(entry) && values.kind == tool::EntryValues::Kind::kIntegers)
        for (std::int64_t offset : values.integers) pending.push_back(static_cast<std::uint64_t>(offset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tool::MemoryByteSource source(std::vector<std::uint8_t>(data, data + size));
    const tool::FileHeader header = tool::readFileHeader(source);
    if (header.state != tool::FileHeader::State::kTiff) {
        require(!header.problem.empty(), "a header refused says why");
        return 0;
    }
    const tool::Layout& layout = header.layout;
    std::size_t budget = tool::kValueBytesPerFile;
    std::unordered_set<std::uint64_t> visited;
    std::vector<std::uint64_t> pending = {header.firstIfdOffset};
    while (!pending.empty() && visited.size() < kMostIfds) {
        const std::uint64_t offset = pending.back();
        pending.pop_back();
        if (offset == 0 || !visited.insert(offset).second) continue;
        tool::RawIfd ifd = tool::readRawIfd(source, layout, offset);
        require(ifd.entries.size() <= size / layout.entrySize(), "no more entries than the file holds");
        require(ifd.entries.size() + ifd.entriesCut + ifd.entriesNotRead == ifd.entryCount,
                "entries read, cut and not read add up to the count");
        require(ifd.size() >= layout.entryCountSize() + layout.linkSize(), "an IFD's size never wraps");
        for (const tool::RawEntry& entry : ifd.entries) checkEntry(source, entry, budget, pending);
        if (ifd.cutEntry) {
            std::size_t spare = 0;  // a cut entry is decoded from its zero-filled bytes, nothing read
            tool::decodeValues(source, *ifd.cutEntry, spare);
        }
        pending.push_back(ifd.link);
    }
    return 0;
}
