// The undo's looks, in the repair's order: the settle time; the size and
// modification time the repair left, and the new value in the field
// (anything else means the file changed since, and it is skipped); the
// same again just before the write; the old value written back through the
// held file; the size read again and the field read back.
#include "repair/undo.h"

#include <fmt/core.h>

#include <memory>

#include "platform/file_system.h"
#include "platform/held_file.h"
#include "platform/interrupts.h"
#include "repair/field_write.h"

namespace tool {
namespace {

constexpr const char* kChangedDuringUndo = "the file changed while the repair was undone";

FixReport leftAlone(Outcome outcome, std::string reason) { return {outcome, std::move(reason), {}, {}, {}, {}}; }

// Why the file is not as the repair left it, or empty when it is.
std::string whyChangedSince(HeldFile& file, const HeldStatus& now, const FieldWrite& repair) {
    if (now.size != repair.fileSize)
        return fmt::format("changed since the repair: {} bytes, not the {} it left", now.size, repair.fileSize);
    if (now.modifiedNanoseconds != repair.modifiedNanoseconds)
        return "changed since the repair: its modification time is not the one the repair left";
    std::optional<std::uint64_t> value = fieldNow(file, repair);
    if (!value) return "changed since the repair: the field cannot be read";
    if (*value != repair.newValue)
        return fmt::format("changed since the repair: the field at offset {} holds {}, not {}", repair.offset, *value,
                           repair.newValue);
    return "";
}

}  // namespace

FixReport undoRepair(const std::string& path, const FieldWrite& repair, const FixSettings& settings,
                     const RepairStepHook& hook) {
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return leftAlone(Outcome::kFailed, file.problem);
    std::string error;
    std::unique_ptr<HeldFile> held = HeldFile::open(path, error);
    if (!held) return leftAlone(Outcome::kFailed, error);
    HeldStatus before = held->status();
    if (!before.problem.empty()) return leftAlone(Outcome::kFailed, before.problem);
    std::string unsettled = whyNotSettled(before.modifiedNanoseconds, settings.minAgeSeconds);
    if (!unsettled.empty()) return leftAlone(Outcome::kSkipped, unsettled);
    std::string changed = whyChangedSince(*held, before, repair);
    if (!changed.empty()) return leftAlone(Outcome::kSkipped, changed);
    const std::optional<std::uint64_t> was = repair.newValue;
    const std::optional<std::uint64_t> old = repair.oldValue;
    if (settings.dryRun) return {Outcome::kRepaired, "", was, old, {}, {}};

    if (hook) hook(RepairStep::kBeforeWrite);
    HeldStatus now = held->status();
    if (!now.problem.empty()) return {Outcome::kFailed, now.problem, was, was, {}, {}};
    if (!whyChangedSince(*held, now, repair).empty())
        return {Outcome::kFailed, std::string(kChangedDuringUndo) + " (before the write: nothing was written)", was, was, {}, {}};
    if (interruptRequested() != Interrupt::kNone)
        return leftAlone(Outcome::kSkipped, kInterruptedBeforeTheWrite);
    FieldWrite undo = repair;
    std::swap(undo.oldValue, undo.newValue);
    std::string writeError = writeField(*held, undo, undo.newValue);
    if (hook) hook(RepairStep::kAfterWrite);
    HeldStatus after = held->status();
    if (!writeError.empty()) return {Outcome::kFailed, "cannot undo: " + writeError, was, was, {}, {}};
    std::optional<std::uint64_t> written = fieldNow(*held, undo);
    if (!after.problem.empty() || after.size != before.size)
        return {Outcome::kFailed, fmt::format("{} (the field was set back to {})", kChangedDuringUndo, undo.newValue), was,
                old, {}, {}};
    if (written != undo.newValue)
        return {Outcome::kFailed,
                fmt::format("{} (the field reads {} after the undo, not {})", kChangedDuringUndo,
                            written ? std::to_string(*written) : "nothing", undo.newValue),
                was, written, {}, {}};
    undo.fileSize = after.size;
    undo.modifiedNanoseconds = after.modifiedNanoseconds;
    return {Outcome::kRepaired, "", was, old, undo, {}};
}

}  // namespace tool
