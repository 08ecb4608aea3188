// The repair and the looks around it. The file's size and modification
// time are taken first: a file modified within the settle time is skipped,
// and the same two are taken again just before the write (a change means
// nothing is written) and after it (a change in size means another program
// wrote while the four bytes went in; the write itself moves the
// modification time, so only the size and the value read back can tell).
#include "repair/repair.h"

#include <fmt/core.h>

#include <chrono>
#include <optional>

#include "platform/file_system.h"
#include "platform/temporary_files.h"
#include "exports/export_view.h"
#include "exports/library_calls.h"
#include "repair/repair_prediction.h"
#include "repair/strip_entries.h"

namespace tool {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr const char* kChanged = "the file changed while it was repaired";

FixReport failed(std::string reason) { return {Outcome::kFailed, std::move(reason), {}, {}}; }
FixReport skipped(std::string reason) { return {Outcome::kSkipped, std::move(reason), {}, {}}; }

// Why a file is too young to repair, or empty when it has settled.
std::string whyNotSettled(const RegularFile& file, std::uint32_t minAgeSeconds) {
    if (minAgeSeconds == 0) return "";
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::int64_t age = now - file.modifiedNanoseconds;
    if (age < 0)
        return fmt::format("modified in the future (by the clock here), so it may still be being written "
                           "(--min-age {})",
                           minAgeSeconds);
    if (age >= std::int64_t{minAgeSeconds} * kNanosecondsPerSecond) return "";
    return fmt::format("modified {} s ago, so it may still be being written (--min-age {})",
                       age / kNanosecondsPerSecond, minAgeSeconds);
}

// Another program that reads the file, letting others read and write it,
// keeps the library from opening it for reading (the library lets others
// write, not read) but not for update (it lets others read): the repair
// may go ahead, and what it needs to know of the file is read from a copy,
// which the tool makes letting others read and write. Only Windows has
// such share modes: on POSIX a file that opens for update opens for
// reading.
bool heldByAReader(const std::string& path) {
    return !whyNotReadable(path).empty() && whyNotWritable(path).empty();
}

// What the prediction comes to when the file is not to be written.
FixReport reportOf(const RepairPrediction& prediction) {
    switch (prediction.verdict) {
        case RepairVerdict::kWouldRepair:
            return {Outcome::kRepaired, "", prediction.byteCount, prediction.repairedByteCount};
        case RepairVerdict::kNothingToRepair:
            return {Outcome::kNothingToRepair, prediction.reason, prediction.byteCount, prediction.byteCount};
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
    return {Outcome::kFailed, "cannot repair: " + prediction.reason, prediction.byteCount, prediction.byteCount};
}

// The StripByteCounts value in the file now, or why it cannot be read;
// from a copy of it when another program's reading keeps the library out.
std::optional<std::uint32_t> byteCountNow(const std::string& path, bool readsCopy, std::string& error) {
    std::optional<TemporaryCopy> copy;
    if (readsCopy) {
        copy.emplace(path);
        error = copy->error();
        if (!error.empty()) return std::nullopt;
    }
    ExportView view = readExportView(copy ? copy->path() : path);
    error = view.error;
    if (view.state != ExportState::kRead) return std::nullopt;
    StripEntries strips = findStripEntries(view.firstIfd);
    if (!strips.byteCounts) return std::nullopt;
    return stripValue(strips.byteCounts->entry);
}

FixReport repairInPlace(const std::string& path, const RegularFile& before, const RepairPrediction& prediction,
                        bool readsCopy, const RepairStepHook& hook) {
    const std::optional<std::uint32_t> was = prediction.byteCount;
    if (hook) hook(RepairStep::kBeforeWrite);
    RegularFile now = checkRegularFile(path);
    if (!now.problem.empty()) return {Outcome::kFailed, now.problem, was, was};
    if (now.size != before.size || now.modifiedNanoseconds != before.modifiedNanoseconds)
        return {Outcome::kFailed, std::string(kChanged) + " (before the write: nothing was written)", was, was};

    std::int32_t status =
        FixStripByteCounts(kReserved, libraryPath(path).bytes.c_str(), static_cast<std::uint32_t>(before.size));
    if (hook) hook(RepairStep::kAfterWrite);
    RegularFile after = checkRegularFile(path);
    const bool sameSize = after.problem.empty() && after.size == before.size;
    if (status != ResultOk) {
        if (!sameSize) return {Outcome::kFailed, kChanged, was, was};
        std::string why = whyNotWritable(path);
        return {Outcome::kFailed, "cannot repair: " + (why.empty() ? "a read, write or close failed" : why), was, was};
    }
    std::string error;
    std::optional<std::uint32_t> written = byteCountNow(path, readsCopy, error);
    if (!sameSize)
        return {Outcome::kFailed,
                fmt::format("{} (StripByteCounts was set to {}, for the length it had before)", kChanged,
                            *prediction.repairedByteCount),
                was, written};
    if (!error.empty()) return {Outcome::kFailed, "cannot read the file after the repair: " + error, was, {}};
    if (written != prediction.repairedByteCount)
        return {Outcome::kFailed,
                fmt::format("{} (StripByteCounts reads {} after the repair, not {})", kChanged,
                            written ? std::to_string(*written) : "nothing", *prediction.repairedByteCount),
                was, written};
    return {Outcome::kRepaired, "", was, written};
}

}  // namespace

FixReport fixFile(const std::string& path, const FixSettings& settings, const RepairStepHook& hook) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return failed(name.problem);
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return failed(file.problem);
    std::string unsettled = whyNotSettled(file, settings.minAgeSeconds);
    if (!unsettled.empty()) return skipped(unsettled);

    RepairPrediction prediction = predictRepairOfFile(path, file.size);
    const bool readsCopy = prediction.verdict == RepairVerdict::kCannotRepair &&
                           prediction.because == CannotRepairBecause::kUnreadable && heldByAReader(path);
    if (readsCopy) {
        TemporaryCopy copy(path);
        if (!copy.error().empty()) return failed(copy.error());
        prediction = predictRepairOfFile(copy.path(), file.size);
    }
    if (prediction.verdict != RepairVerdict::kWouldRepair || settings.dryRun) return reportOf(prediction);
    return repairInPlace(path, file, prediction, readsCopy, hook);
}

}  // namespace tool
