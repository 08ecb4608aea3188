// The repair's rule, step by step as the library takes it: no
// StripByteCounts in the first IFD is nothing to repair; strip entries
// that are not a single SHORT or LONG are refused; a strip that ends
// within the file is nothing to repair; otherwise the four bytes are
// written only when the strip starts within the file, both strip entries
// lay wholly in the file and the StripByteCounts entry ends within it.
#include "repair/repair_prediction.h"

#include <fmt/core.h>

#include <limits>

#include "tiff/tiff_fields.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

// The repair's length argument is 32 bits, and no TIFF offset reaches further.
constexpr std::uint64_t kLargestTiffLength = std::numeric_limits<std::uint32_t>::max();

RepairPrediction cannot(CannotRepairBecause because, std::string reason) {
    RepairPrediction prediction;
    prediction.because = because;
    prediction.reason = std::move(reason);
    return prediction;
}

RepairPrediction nothing(std::string reason) {
    RepairPrediction prediction;
    prediction.verdict = RepairVerdict::kNothingToRepair;
    prediction.reason = std::move(reason);
    return prediction;
}

// Whether all bytes of an entry lie in the file where it is read. The
// library reads a little-endian classic file at 32-bit positions that wrap,
// each byte after the start too; the tool reads the others where they lie.
bool readWhole(const StripEntries& strips, std::int32_t index, std::uint64_t fileLength) {
    const std::uint64_t start = entryStart(strips, index);
    if (strips.layout != kClassicLittleEndian) return start + strips.layout.entrySize() <= fileLength;
    for (std::uint32_t byte = 0; byte < tiff::kEntrySize; ++byte)
        if (static_cast<std::uint32_t>(start + byte) >= fileLength) return false;
    return true;
}

}  // namespace

RepairPrediction predictRepair(const StripEntries& strips, std::uint64_t fileLength) {
    using Because = CannotRepairBecause;
    if (fileLength > kLargestTiffLength)
        return cannot(Because::kNotApplicable, "is larger than 4 GiB, past the reach of 32-bit TIFF offsets");
    if (!strips.hasFirstIfd || strips.entryCount == 0)
        return cannot(Because::kNotApplicable, whyRepairDoesNotApply(strips, fileLength));
    if (!strips.byteCounts) return nothing("no StripByteCounts in the first IFD");
    std::string notApplicable = whyRepairDoesNotApply(strips, fileLength);
    if (!notApplicable.empty()) return cannot(Because::kNotApplicable, notApplicable);

    RepairPrediction prediction;
    const std::uint64_t offset = stripValue(strips.offsets->entry);
    const std::uint64_t count = stripValue(strips.byteCounts->entry);
    prediction.stripOffset = offset;
    prediction.byteCount = count;
    if (count <= fileLength && offset <= fileLength - count) {
        RepairPrediction none = nothing("the strip ends within the file");
        none.stripOffset = offset;
        none.byteCount = count;
        return none;
    }
    prediction.reason = [&]() -> std::string {
        for (const StripEntry* strip : {&*strips.offsets, &*strips.byteCounts})
            if (!readWhole(strips, strip->index, fileLength))
                return fmt::format("the {} entry is cut off by the end of the file", tagName(strip->entry.tag));
        if (entryStart(strips, strips.byteCounts->index) + strips.layout.entrySize() > fileLength)
            return "the StripByteCounts entry is cut off by the end of the file";
        if (offset > fileLength)
            return fmt::format("the strip starts past the end of the file (StripOffsets {}, file length {})", offset,
                               fileLength);
        return "";
    }();
    if (!prediction.reason.empty()) return prediction;  // kCannotRepair, not applicable
    prediction.verdict = RepairVerdict::kWouldRepair;
    prediction.repairedByteCount = fileLength - offset;
    prediction.repairedEnd = fileLength;
    return prediction;
}

void endAtNextStructure(RepairPrediction& prediction, const StructureStarts& starts) {
    if (prediction.verdict != RepairVerdict::kWouldRepair) return;
    if (!starts) {
        prediction.verdict = RepairVerdict::kCannotRepair;
        prediction.because = CannotRepairBecause::kNotApplicable;
        prediction.reason = "the file holds more than a check places, so where its strip must end is not known";
        prediction.repairedByteCount.reset();
        prediction.repairedEnd.reset();
        return;
    }
    const std::uint64_t offset = *prediction.stripOffset;
    std::uint64_t end = *prediction.repairedEnd;
    for (std::uint64_t start : *starts)
        if (start > offset && start < end) end = start;
    prediction.endsAtAStructure = end < *prediction.repairedEnd;
    prediction.repairedEnd = end;
    prediction.repairedByteCount = end - offset;
}

RepairPrediction predictRepairOfFile(const std::string& path, std::uint64_t fileLength) {
    return predictRepair(readExportView(path), fileLength);
}

namespace {

RepairPrediction unreadView(const ExportView& view) {
    return cannot(view.state == ExportState::kHeaderRefused ? CannotRepairBecause::kUnsupported
                                                            : CannotRepairBecause::kUnreadable,
                  view.error);
}

}  // namespace

RepairPrediction predictRepair(const ExportView& view, std::uint64_t fileLength) {
    if (view.state != ExportState::kRead) return unreadView(view);
    return predictRepair(findStripEntries(view.firstIfd), fileLength);
}

RepairPrediction predictRepair(const ExportView& view, const RawIfd& firstIfd, std::uint64_t fileLength) {
    if (view.state != ExportState::kRead) return unreadView(view);
    if (view.ifdCount == 0) {
        StripEntries none;
        none.layout = view.firstIfd.header.layout;
        none.ifdOffset = view.firstIfd.header.firstIfdOffset;
        return predictRepair(none, fileLength);
    }
    return predictRepair(stripEntriesOf(firstIfd), fileLength);
}

StripEntries stripEntriesOf(const RawIfd& firstIfd) {
    StripEntries strips;
    strips.hasFirstIfd = true;
    strips.layout = firstIfd.layout;
    strips.ifdOffset = firstIfd.offset;
    strips.entryCount = firstIfd.entryCount;
    auto take = [&](const RawEntry& entry, std::size_t index) {
        if (entry.tag != tiff::kStripOffsets && entry.tag != tiff::kStripByteCounts) return;
        Entry reported;
        reported.tag = entry.tag;
        reported.type = entry.type;
        // GetTag reports a count for BYTE to RATIONAL only; the tool's own
        // listing for every type its file defines.
        const bool decoded = entry.layout == kClassicLittleEndian
                                 ? entry.type >= tiff::kByte && entry.type <= tiff::kRational
                                 : elementSize(entry) != 0;
        reported.count = decoded ? entry.count : 0;
        // The library's text of a single value (classic little-endian): the
        // whole field as a signed decimal; else the first value itself.
        const std::uint32_t size = elementSize(entry);
        if (entry.layout == kClassicLittleEndian)
            reported.text = std::to_string(static_cast<std::int32_t>(entry.valueField));
        else
            reported.text = size == 0 || size > entry.layout.valueFieldSize()
                                ? "0"
                                : std::to_string(entry.layout.number(entry.fieldBytes, size));
        StripEntry strip{reported, static_cast<std::int32_t>(index + 1)};
        (entry.tag == tiff::kStripOffsets ? strips.offsets : strips.byteCounts) = strip;
    };
    for (std::size_t i = 0; i < firstIfd.entries.size(); ++i) take(firstIfd.entries[i], i);
    if (firstIfd.cutEntry) take(*firstIfd.cutEntry, firstIfd.entries.size());
    return strips;
}

}  // namespace tool
