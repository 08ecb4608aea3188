// The repair and the looks around it. The file is opened once and held;
// its size and modification time are taken from the held file first (a
// file modified within the settle time is skipped), again just before the
// write (a change means nothing is written) and after it (a change in size
// means another program wrote while the field went in; the write itself
// moves the modification time, so only the size and the field read back
// can tell). When the repaired strip of a little-endian classic file ends
// at the end of the file, the library's export writes it, handed a name
// that reaches the held file; when it ends earlier, the file is big-endian
// or BigTIFF, or there is no such name, the tool writes the field itself
// in its own width and byte order, through the held file. Where the held
// file keeps the exports from reading it (Windows), they read it just
// before it is held, and the held file's own bytes must give the same
// prediction.
#include "repair/repair.h"

#include <fmt/core.h>

#include <memory>
#include <optional>

#include "exports/export_view.h"
#include "exports/library_calls.h"
#include "platform/file_system.h"
#include "platform/held_file.h"
#include "platform/interrupts.h"
#include "platform/temporary_files.h"
#include "repair/field_write.h"
#include "repair/strip_entries.h"
#include "tiff/file_layout.h"
#include "tiff/raw_entries.h"
#include "tiff/tiff_fields.h"

namespace tool {
namespace {

constexpr const char* kChanged = "the file changed while it was repaired";

FixReport failed(std::string reason) { return {Outcome::kFailed, std::move(reason), {}, {}, {}, {}}; }
FixReport skipped(std::string reason) { return {Outcome::kSkipped, std::move(reason), {}, {}, {}, {}}; }

// The held file as the tool's readers read a file.
class HeldFileSource final : public ByteSource {
public:
    HeldFileSource(HeldFile& file, std::uint64_t length) : file_(file), length_(length) {}
    std::uint64_t length() const override { return length_; }
    bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override {
        return file_.readAt(offset, size, out, arrived);
    }

private:
    HeldFile& file_;
    std::uint64_t length_;
};

// Another program that reads the file, letting others read and write it,
// keeps the library from opening it for reading (the library lets others
// write, not read) but not for update (it lets others read). Only Windows
// has such share modes.
bool heldByAReader(const std::string& path) {
    return !whyNotReadable(path).empty() && whyNotWritable(path).empty();
}

// Whether the held file's own bytes give the prediction the exports gave
// for the file they read by its name before it was held.
bool holdsWhatWasJudged(ByteSource& held, const ExportView& view, const RepairPrediction& judged) {
    const FileHeader header = readFileHeader(held);
    if (header.state != FileHeader::State::kTiff || header.layout != view.firstIfd.header.layout ||
        header.firstIfdOffset != view.firstIfd.header.firstIfdOffset)
        return false;
    const RepairPrediction now =
        predictRepair(view, readRawIfd(held, header.layout, header.firstIfdOffset), held.length());
    return now.verdict == judged.verdict && now.stripOffset == judged.stripOffset &&
           now.byteCount == judged.byteCount && now.repairedByteCount == judged.repairedByteCount;
}

// What the prediction comes to when the file is not to be written.
FixReport reportOf(const RepairPrediction& prediction) {
    switch (prediction.verdict) {
        case RepairVerdict::kWouldRepair:
            return {Outcome::kRepaired, "", prediction.byteCount, prediction.repairedByteCount, {},
                    prediction.stripBytesNeeded};
        case RepairVerdict::kNothingToRepair:
            return {Outcome::kNothingToRepair, prediction.reason, prediction.byteCount, prediction.byteCount, {}, {}};
        case RepairVerdict::kCannotRepair: break;
    }
    switch (prediction.because) {
        case CannotRepairBecause::kUnreadable: return failed(prediction.reason);
        case CannotRepairBecause::kUnsupported: return skipped(prediction.reason);
        case CannotRepairBecause::kNotApplicable: break;
    }
    // The strip values are known exactly when the rule applies to the
    // file: then the repair refuses it, which is a failure to repair.
    if (!prediction.byteCount) return skipped(prediction.reason);
    return {Outcome::kFailed, "cannot repair: " + prediction.reason, prediction.byteCount, prediction.byteCount, {}, {}};
}

// The field the repair writes, where the first value of the entry lies
// (in a big-endian file a SHORT's two bytes are the first two of the
// field). The library writes four bytes into the value field whatever the
// entry's type (a SHORT's count in its low two, 0 in the two after it);
// the tool writes the value in its own width (2, 4 or, for a LONG8, 8
// bytes) and the file's byte order.
FieldWrite plannedWrite(const StripEntries& strips, const RepairPrediction& prediction, bool libraryWrites) {
    FieldWrite field;
    field.offset = entryStart(strips, strips.byteCounts->index) + strips.layout.valueFieldOffset();
    field.width = libraryWrites ? tiff::kValueFieldSize : tiff::typeSize(strips.byteCounts->entry.type);
    field.bigEndian = strips.layout.bigEndian;
    field.newValue = *prediction.repairedByteCount;
    return field;
}

// Whether the field as it stands holds the count the repair was judged on
// (the library's four bytes hold a SHORT's count in their low two).
bool holdsJudgedCount(std::uint64_t now, std::uint64_t judged, const FieldWrite& field, bool isShort) {
    const std::uint64_t shortMask = 0xFFFF;
    return (isShort && field.width > tiff::typeSize(tiff::kShort) ? now & shortMask : now) == judged;
}

FixReport repairInPlace(HeldFile& held, const std::string& path, const HeldStatus& before,
                        const StripEntries& strips, const RepairPrediction& prediction, const RepairStepHook& hook) {
    const std::optional<std::uint64_t> was = prediction.byteCount;
    const std::string exportsName = held.exportsName();
    const bool libraryWrites =
        !prediction.endsAtAStructure && !exportsName.empty() && strips.layout == kClassicLittleEndian;
    FieldWrite field = plannedWrite(strips, prediction, libraryWrites);
    if (hook) hook(RepairStep::kBeforeWrite);
    HeldStatus now = held.status();
    if (!now.problem.empty()) return {Outcome::kFailed, now.problem, was, was, {}, {}};
    std::optional<std::uint64_t> old = fieldNow(held, field);
    if (now.size != before.size || now.modifiedNanoseconds != before.modifiedNanoseconds || !old ||
        !holdsJudgedCount(*old, *was, field, strips.byteCounts->entry.type == tiff::kShort))
        return {Outcome::kFailed, std::string(kChanged) + " (before the write: nothing was written)", was, was, {}, {}};
    if (interruptRequested() != Interrupt::kNone) return skipped(kInterruptedBeforeTheWrite);
    field.oldValue = *old;

    std::string writeError;
    if (libraryWrites) {
        std::int32_t status = FixStripByteCounts(kReserved, libraryPath(exportsName).bytes.c_str(),
                                                 static_cast<std::uint32_t>(before.size));
        if (status != ResultOk) {
            std::string why = whyNotWritable(path);
            writeError = why.empty() ? "a read, write or close failed" : why;
        }
    } else {
        writeError = writeField(held, field, field.newValue);
    }
    if (hook) hook(RepairStep::kAfterWrite);
    HeldStatus after = held.status();
    const bool sameSize = after.problem.empty() && after.size == before.size;
    if (!writeError.empty()) {
        if (!sameSize) return {Outcome::kFailed, kChanged, was, was, {}, {}};
        return {Outcome::kFailed, "cannot repair: " + writeError, was, was, {}, {}};
    }
    std::optional<std::uint64_t> written = fieldNow(held, field);
    const std::optional<std::uint64_t> writtenCount = written;
    if (!sameSize)
        return {Outcome::kFailed,
                fmt::format("{} (StripByteCounts was set to {}, for the length it had before)", kChanged,
                            *prediction.repairedByteCount),
                was, writtenCount, {}, {}};
    if (!written) return {Outcome::kFailed, "cannot read the file after the repair", was, {}, {}, {}};
    if (*written != field.newValue)
        return {Outcome::kFailed,
                fmt::format("{} (StripByteCounts reads {} after the repair, not {})", kChanged, *written,
                            *prediction.repairedByteCount),
                was, writtenCount, {}, {}};
    field.fileSize = after.size;
    field.modifiedNanoseconds = after.modifiedNanoseconds;
    return {Outcome::kRepaired, "", was, writtenCount, field, prediction.stripBytesNeeded};
}

}  // namespace

FixReport fixFile(const std::string& path, const FixSettings& settings, const RepairStepHook& hook) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return failed(name.problem);
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return failed(file.problem);
    // Where a held file keeps the exports out, they read it first; while
    // another program's reading keeps them out (but lets the repair
    // update), the file is judged from a copy made through the held file.
    std::optional<ExportView> readBefore;
    const bool heldByReader = heldFileKeepsExportsOut() && heldByAReader(path);
    if (heldFileKeepsExportsOut() && !heldByReader) readBefore = readExportView(path);
    std::string error;
    std::unique_ptr<HeldFile> held = HeldFile::open(path, error);
    if (!held) return failed(error);
    HeldStatus before = held->status();
    if (!before.problem.empty()) return failed(before.problem);
    std::string unsettled = whyNotSettled(before.modifiedNanoseconds, settings.minAgeSeconds);
    if (!unsettled.empty()) return skipped(unsettled);

    // The exports judge the held file itself, or a copy made through it,
    // or (where the held file keeps them out) the file before it was held,
    // checked against the held file's own bytes.
    std::optional<TemporaryCopy> copy;
    ExportView view;
    if (readBefore) {
        if (before.size != file.size || before.modifiedNanoseconds != file.modifiedNanoseconds)
            return failed(std::string(kChanged) + " (before the write: nothing was written)");
        view = std::move(*readBefore);
    } else if (!held->exportsName().empty() && !heldByReader) {
        view = readExportView(held->exportsName());
    } else {
        copy.emplace(*held);
        if (!copy->error().empty()) return failed(copy->error());
        view = readExportView(copy->path());
    }
    RepairPrediction prediction = predictRepair(view, before.size);
    HeldFileSource source(*held, before.size);
    if (prediction.verdict == RepairVerdict::kWouldRepair && readBefore && !holdsWhatWasJudged(source, view, prediction))
        return failed(std::string(kChanged) + " (before the write: nothing was written)");
    if (prediction.verdict == RepairVerdict::kWouldRepair) {
        placeRepairedStrip(prediction, settings.placeStructures ? settings.placeStructures(source, view)
                                                                : PlacedStructures{});
        // An interrupt cuts the check that places the file's structures
        // short, and with it what the strip may reach.
        if (interruptRequested() != Interrupt::kNone) return skipped(kInterruptedBeforeTheWrite);
    }
    if (prediction.verdict != RepairVerdict::kWouldRepair || settings.dryRun) return reportOf(prediction);
    return repairInPlace(*held, path, before, findStripEntries(view.firstIfd), prediction, hook);
}

}  // namespace tool
