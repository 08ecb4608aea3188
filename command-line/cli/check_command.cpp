// `taglens check`: each file's verdict and findings (check/check_file.h),
// as text, JSON or CSV (one row a file). A file that cannot be opened or read fails, with its
// reason on stderr; one that is no TIFF, or a TIFF the library does not
// read, says so with its reason. The run exits 1 for any of these and for
// a file with an error, and with --strict also for warnings.
#include "batch/file_names.h"
#include "cli/commands.h"
#include "output/check_output.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/outcome_words.h"
#include "check/check_file.h"

namespace tool {
int runCheck(const CheckOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    command.outcomes = checkOutcomes(options.strict);
    command.csvHeader = kCheckCsvHeader;
    const OutputStyle style = command.style;
    const bool quiet = options.batch.quiet;
    const bool escapeNames = options.batch.terminalOutput;
    const CheckBudget budget = checkBudget(options.bound);
    command.work = [style, quiet, escapeNames, budget](const std::string& path) {
        FileCheck check = checkFile(path, budget);
        FileResult result;
        result.outcome = index(checkOutcome(check.verdict));
        if (check.verdict == CheckVerdict::kFailed) result.error = check.reason;
        // Quiet: a well-formed file prints nothing (the summary counts it).
        if (quiet && check.verdict == CheckVerdict::kWellFormed) return result;
        if (style == OutputStyle::kLines)
            result.out = checkText(displayName(path, escapeNames), check);
        else if (style == OutputStyle::kCsv)
            result.out = checkCsv(path, check);
        else
            result.out = jsonRecord(checkJson(path, check), style);
        return result;
    };
    // A directory of the walk that cannot be read is a row or an object as a file that cannot be.
    if (style != OutputStyle::kLines)
        command.failureText = [style](const std::string& path, const std::string& error) {
            FileCheck failed;
            failed.verdict = CheckVerdict::kFailed;
            failed.reason = error;
            return style == OutputStyle::kCsv ? checkCsv(path, failed) : jsonRecord(checkJson(path, failed), style);
        };
    return runBatch(options.batch, command);
}

}  // namespace tool
