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

// Where the library reads entry `index` (from 1): the 32-bit position it
// seeks to, and the same position without wrapping.
std::uint64_t unwrappedStart(std::uint32_t ifdOffset, std::int32_t index) {
    return std::uint64_t{ifdOffset} + tiff::kEntryCountSize + std::uint64_t{tiff::kEntrySize} * (index - 1);
}

// Whether all 12 bytes of an entry lie in the file where the library reads
// them: its position, and every byte after it, wrap at 32 bits.
bool readWhole(std::uint32_t ifdOffset, std::int32_t index, std::uint64_t fileLength) {
    auto start = static_cast<std::uint32_t>(unwrappedStart(ifdOffset, index));
    for (std::uint32_t byte = 0; byte < tiff::kEntrySize; ++byte)
        if (static_cast<std::uint32_t>(start + byte) >= fileLength) return false;
    return true;
}

}  // namespace

RepairPrediction predictRepair(const StripEntries& strips, std::uint64_t fileLength) {
    using Because = CannotRepairBecause;
    if (fileLength > kLargestTiffLength)
        return cannot(Because::kNotApplicable, "is larger than 4 GiB, past the reach of 32-bit TIFF offsets");
    if (!strips.hasFirstIfd) return cannot(Because::kNotApplicable, "the file has no IFD");
    if (strips.entryCount == 0) return cannot(Because::kNotApplicable, "the first IFD has no entries");
    if (!strips.byteCounts) return nothing("no StripByteCounts in the first IFD");
    std::string notApplicable = whyRepairDoesNotApply(strips);
    if (!notApplicable.empty()) return cannot(Because::kNotApplicable, notApplicable);

    RepairPrediction prediction;
    const std::uint32_t offset = stripValue(strips.offsets->entry);
    const std::uint32_t count = stripValue(strips.byteCounts->entry);
    prediction.stripOffset = offset;
    prediction.byteCount = count;
    if (std::uint64_t{offset} + count <= fileLength) {
        RepairPrediction none = nothing("the strip ends within the file");
        none.stripOffset = offset;
        none.byteCount = count;
        return none;
    }
    prediction.reason = [&]() -> std::string {
        for (const StripEntry* strip : {&*strips.offsets, &*strips.byteCounts})
            if (!readWhole(strips.ifdOffset, strip->index, fileLength))
                return fmt::format("the {} entry is cut off by the end of the file", tagName(strip->entry.tag));
        if (unwrappedStart(strips.ifdOffset, strips.byteCounts->index) + tiff::kEntrySize > fileLength)
            return "the StripByteCounts entry is cut off by the end of the file";
        if (offset > fileLength)
            return fmt::format("the strip starts past the end of the file (StripOffsets {}, file length {})", offset,
                               fileLength);
        return "";
    }();
    if (!prediction.reason.empty()) return prediction;  // kCannotRepair, not applicable
    prediction.verdict = RepairVerdict::kWouldRepair;
    prediction.repairedByteCount = static_cast<std::uint32_t>(fileLength - offset);
    return prediction;
}

RepairPrediction predictRepairOfFile(const std::string& path, std::uint64_t fileLength) {
    return predictRepair(readExportView(path), fileLength);
}

namespace {

RepairPrediction unreadView(const ExportView& view) {
    const bool unsupported = view.state == ExportState::kHeaderRefused || view.state == ExportState::kNotTiff;
    return cannot(unsupported ? CannotRepairBecause::kUnsupported : CannotRepairBecause::kUnreadable,
                  view.error);
}

}  // namespace

RepairPrediction predictRepair(const ExportView& view, std::uint64_t fileLength) {
    if (view.state != ExportState::kRead) return unreadView(view);
    return predictRepair(findStripEntries(view.firstIfd), fileLength);
}

RepairPrediction predictRepair(const ExportView& view, const RawIfd& firstIfd, std::uint64_t fileLength) {
    if (view.state != ExportState::kRead) return unreadView(view);
    if (view.ifdCount == 0) return predictRepair(StripEntries{}, fileLength);
    return predictRepair(stripEntriesOf(firstIfd), fileLength);
}

StripEntries stripEntriesOf(const RawIfd& firstIfd) {
    StripEntries strips;
    strips.hasFirstIfd = true;
    strips.ifdOffset = static_cast<std::uint32_t>(firstIfd.offset);
    strips.entryCount = firstIfd.entryCount;
    auto take = [&](const RawEntry& entry, std::size_t index) {
        if (entry.tag != tiff::kStripOffsets && entry.tag != tiff::kStripByteCounts) return;
        Entry reported;
        reported.tag = entry.tag;
        reported.type = entry.type;
        const bool decoded = entry.type >= tiff::kByte && entry.type <= tiff::kRational;
        reported.count = decoded ? entry.count : 0;
        reported.text = std::to_string(static_cast<std::int32_t>(entry.valueField));
        StripEntry strip{reported, static_cast<std::int32_t>(index + 1)};
        (entry.tag == tiff::kStripOffsets ? strips.offsets : strips.byteCounts) = strip;
    };
    for (std::size_t i = 0; i < firstIfd.entries.size(); ++i) take(firstIfd.entries[i], i);
    if (firstIfd.cutEntry) take(*firstIfd.cutEntry, firstIfd.entries.size());
    return strips;
}

}  // namespace tool
