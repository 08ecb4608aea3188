// `taglens fix`: the StripByteCounts repair, with a report of what it did.
// The tool measures the file, reads the strip entries with GetTag before
// and after FixStripByteCounts, and words the outcome from the difference;
// --dry-run does all of it on a temporary copy, so it reports what a real
// run would do and the file itself is never opened for writing. With
// --json or --json-lines each file is an object: outcome, the reason (for
// any outcome but a repair), StripByteCounts before and after.
#include <fmt/core.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "commands.h"
#include "file_system.h"
#include "json_output.h"
#include "library_calls.h"
#include "listing.h"
#include "strip_entries.h"
#include "temporary_copy.h"

namespace tool {
namespace {

struct FixReport {
    Outcome outcome = Outcome::kFailed;
    std::string reason;  // why nothing was repaired; empty after a repair
    // The single StripByteCounts value before and after, when the repair
    // applies to the file.
    std::optional<std::uint32_t> before;
    std::optional<std::uint32_t> after;
};

FixReport failed(std::string reason) { return {Outcome::kFailed, std::move(reason), {}, {}}; }

std::string outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kRepaired: return "repaired";
        case Outcome::kNothingToRepair: return "nothing to repair";
        case Outcome::kSkipped: return "skipped";
        default: return "failed";
    }
}

// The repair's length argument is 32 bits, and no TIFF offset reaches further.
constexpr std::uint64_t kLargestTiffLength = std::numeric_limits<std::uint32_t>::max();

StripEntries readStripEntries(const std::string& path, std::string& error) {
    ListingResult firstIfd = readListing(path, 1);
    error = firstIfd.error;
    return firstIfd.ok() ? findStripEntries(firstIfd.listing) : StripEntries{};
}

// The repair on `target`, a file of `length` bytes: the user's file, or
// the temporary copy of a dry run.
FixReport repair(const std::string& target, std::uint64_t length, bool isCopy) {
    std::string error;
    StripEntries before = readStripEntries(target, error);
    if (!error.empty()) return failed(error);
    std::string notApplicable = whyRepairDoesNotApply(before);
    std::optional<std::uint32_t> was;
    if (notApplicable.empty() && before.byteCounts) was = stripValue(before.byteCounts->entry);

    // The listing above opened the same name, so it converts.
    std::int32_t status =
        FixStripByteCounts(kReserved, libraryPath(target).bytes.c_str(), static_cast<std::uint32_t>(length));
    if (status != ResultOk) {
        if (!notApplicable.empty()) return {Outcome::kSkipped, notApplicable, {}, {}};
        std::string why = whyRepairRefused(before, length);
        if (why.empty() && !isCopy) why = whyNotWritable(target);
        if (why.empty()) why = "a read, write or close failed";
        return {Outcome::kFailed, "cannot repair: " + why, was, was};
    }

    StripEntries after = readStripEntries(target, error);
    if (!error.empty()) return failed("cannot read the file after the repair: " + error);
    if (before.byteCounts && after.byteCounts) {
        std::uint32_t old = stripValue(before.byteCounts->entry);
        std::uint32_t now = stripValue(after.byteCounts->entry);
        if (old != now) return {Outcome::kRepaired, "", old, now};
    }
    if (!before.byteCounts) return {Outcome::kNothingToRepair, "no StripByteCounts in the first IFD", {}, {}};
    return {Outcome::kNothingToRepair, "the strip ends within the file", was, was};
}

FixReport fixFile(const std::string& path, bool dryRun) {
    // A name the library cannot be given fails the dry run as it fails the
    // real run, although the copy could be made.
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return failed(name.problem);
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return failed(file.problem);
    if (file.size > kLargestTiffLength)
        return failed("is larger than 4 GiB, past the reach of 32-bit TIFF offsets");
    if (!dryRun) return repair(path, file.size, false);

    TemporaryCopy copy(path);
    if (!copy.error().empty()) return failed(copy.error());
    return repair(copy.path(), copy.size(), true);
}

// The line after "FILE: " on stdout, or the message on stderr for a failure.
std::string reportText(const FixReport& report, bool dryRun) {
    switch (report.outcome) {
        case Outcome::kRepaired:
            return fmt::format("StripByteCounts {} -> {}{}", report.before.value_or(0), report.after.value_or(0),
                               dryRun ? " (dry run: the file is unchanged)" : "");
        case Outcome::kNothingToRepair: return "nothing to repair (" + report.reason + ")";
        case Outcome::kSkipped: return "skipped: " + report.reason;
        default: return report.reason;
    }
}

nlohmann::ordered_json reportJson(const std::string& path, const FixReport& report, bool dryRun) {
    using json = nlohmann::ordered_json;
    auto value = [](const std::optional<std::uint32_t>& v) { return v ? json(*v) : json(nullptr); };
    return json{{"file", path},
                {"outcome", outcomeName(report.outcome)},
                {"reason", report.reason.empty() ? json(nullptr) : json(report.reason)},
                {"oldStripByteCounts", value(report.before)},
                {"newStripByteCounts", value(report.after)},
                {"dryRun", dryRun}};
}

}  // namespace

int runFix(const FixOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    command.summary = options.dryRun ? SummaryWords::kRepairDryRun : SummaryWords::kRepair;
    command.workerArguments = {"fix"};
    if (options.dryRun) command.workerArguments.push_back("--dry-run");
    for (const std::string& argument : outputArguments(options.batch)) command.workerArguments.push_back(argument);
    const OutputStyle style = command.style;
    const bool dryRun = options.dryRun;
    command.work = [style, dryRun](const std::string& path) {
        FixReport report = fixFile(path, dryRun);
        FileResult result;
        result.outcome = report.outcome;
        std::string text = reportText(report, dryRun);
        if (report.outcome == Outcome::kFailed) result.error = text;
        if (style == OutputStyle::kLines) {
            if (report.outcome != Outcome::kFailed) result.out = path + ": " + text + "\n";
        } else {
            result.out = jsonRecord(reportJson(path, report, dryRun), style);
        }
        return result;
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
