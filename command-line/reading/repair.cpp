// The repair and the reading around it. A failure is worded from what the
// library was given: the strip entries, the file's length, and whether
// the file can be written.
#include "reading/repair.h"

#include <limits>

#include "platform/file_system.h"
#include "platform/temporary_files.h"
#include "reading/library_calls.h"
#include "reading/listing.h"
#include "reading/strip_entries.h"

namespace tool {
namespace {

FixReport failed(std::string reason) { return {Outcome::kFailed, std::move(reason), {}, {}}; }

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

}  // namespace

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

}  // namespace tool
