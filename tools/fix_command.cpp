// `taglens fix`: the StripByteCounts repair, with a report of what it did.
// The tool measures the file, reads the strip entries with GetTag before
// and after FixStripByteCounts, and words the outcome from the difference;
// --dry-run does all of it on a temporary copy, so it reports what a real
// run would do and the file itself is never opened for writing.
#include <fmt/core.h>

#include <limits>

#include "commands.h"
#include "console.h"
#include "file_system.h"
#include "library_calls.h"
#include "listing.h"
#include "strip_entries.h"
#include "temporary_copy.h"

namespace tool {
namespace {

enum class Outcome { kRepaired, kNothingToRepair, kSkipped, kFailed };

struct FixReport {
    Outcome outcome = Outcome::kFailed;
    std::string message;
};

FixReport failed(std::string message) { return {Outcome::kFailed, std::move(message)}; }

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

    // The listing above opened the same name, so it converts.
    std::int32_t status =
        FixStripByteCounts(kReserved, libraryPath(target).bytes.c_str(), static_cast<std::uint32_t>(length));
    if (status != ResultOk) {
        if (!notApplicable.empty()) return {Outcome::kSkipped, "skipped: " + notApplicable};
        std::string why = whyRepairRefused(before, length);
        if (why.empty() && !isCopy) why = whyNotWritable(target);
        if (why.empty()) why = "a read, write or close failed";
        return failed("cannot repair: " + why);
    }

    StripEntries after = readStripEntries(target, error);
    if (!error.empty()) return failed("cannot read the file after the repair: " + error);
    if (before.byteCounts && after.byteCounts) {
        std::uint32_t was = stripValue(before.byteCounts->entry);
        std::uint32_t now = stripValue(after.byteCounts->entry);
        if (was != now) return {Outcome::kRepaired, fmt::format("StripByteCounts {} -> {}", was, now)};
    }
    if (!before.byteCounts)
        return {Outcome::kNothingToRepair, "nothing to repair (no StripByteCounts in the first IFD)"};
    return {Outcome::kNothingToRepair, "nothing to repair (the strip ends within the file)"};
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
    FixReport report = repair(copy.path(), copy.size(), true);
    if (report.outcome == Outcome::kRepaired) report.message += " (dry run: the file is unchanged)";
    return report;
}

}  // namespace

int runFix(const FixOptions& options) {
    Console console(options.files.size());
    bool anyFailed = false;
    for (const std::string& path : options.files) {
        FixReport report = fixFile(path, options.dryRun);
        if (report.outcome == Outcome::kFailed) {
            anyFailed = true;
            console.error(path, report.message);
        } else {
            console.out(path + ": " + report.message + "\n");
        }
        console.fileDone();
    }
    return anyFailed ? kExitFileFailed : kExitSuccess;
}

}  // namespace tool
