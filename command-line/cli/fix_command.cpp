// `taglens fix`: the StripByteCounts repair (reading/repair.h), with a
// report of what it did. With --json or --json-lines each file is an
// object: outcome, the reason (for any outcome but a repair),
// StripByteCounts before and after; with --csv a row of the same. With
// --quiet only the files repaired or failed are printed.
#include "cli/commands.h"
#include "batch/file_names.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "reading/repair.h"

namespace tool {

int runFix(const FixOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    command.summary = options.dryRun ? SummaryWords::kRepairDryRun : SummaryWords::kRepair;
    command.csvHeader = kFixCsvHeader;
    const OutputStyle style = command.style;
    const bool dryRun = options.dryRun;
    const bool quiet = options.batch.quiet;
    const bool escapeNames = options.batch.terminalOutput;
    command.work = [style, dryRun, quiet, escapeNames](const std::string& path) {
        FixReport report = fixFile(path, dryRun);
        FileResult result;
        result.outcome = report.outcome;
        std::string text = fixText(report, dryRun);
        if (report.outcome == Outcome::kFailed) result.error = text;
        // Quiet: a file left as it was prints nothing (the summary counts it).
        if (quiet && (report.outcome == Outcome::kNothingToRepair || report.outcome == Outcome::kSkipped))
            return result;
        if (style == OutputStyle::kLines) {
            if (report.outcome != Outcome::kFailed) result.out = displayName(path, escapeNames) + ": " + text + "\n";
        } else if (style == OutputStyle::kCsv) {
            result.out = fixCsv(path, report, dryRun);
        } else {
            result.out = jsonRecord(fixJson(path, report, dryRun), style);
        }
        return result;
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
