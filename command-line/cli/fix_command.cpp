// `taglens fix`: the StripByteCounts repair (repair/repair.h), with a
// report of what it did. With --json or --json-lines each file is an
// object: outcome, the reason (for any outcome but a repair),
// StripByteCounts before and after; with --csv a row of the same; a
// directory of the walk that cannot be read is an object or a row too,
// failed. With --quiet only the files repaired or failed are printed.
#include "cli/commands.h"
#include "batch/file_names.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/outcome_words.h"
#include "output/text_output.h"
#include "repair/repair.h"

namespace tool {

int runFix(const FixOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    command.outcomes = fixOutcomes(options.dryRun);
    command.csvHeader = kFixCsvHeader;
    const OutputStyle style = command.style;
    const FixSettings settings{options.dryRun, options.minAgeSeconds};
    const bool quiet = options.batch.quiet;
    const bool escapeNames = options.batch.terminalOutput;
    command.work = [style, settings, quiet, escapeNames](const std::string& path) {
        FixReport report = fixFile(path, settings);
        FileResult result;
        result.outcome = index(fixOutcome(report));
        std::string text = fixText(report, settings.dryRun);
        if (report.outcome == Outcome::kFailed) result.error = text;
        // Quiet: a file left as it was prints nothing (the summary counts it).
        if (quiet && (report.outcome == Outcome::kNothingToRepair || report.outcome == Outcome::kSkipped))
            return result;
        if (style == OutputStyle::kLines) {
            if (report.outcome != Outcome::kFailed) result.out = displayName(path, escapeNames) + ": " + text + "\n";
        } else if (style == OutputStyle::kCsv) {
            result.out = fixCsv(path, report, settings.dryRun);
        } else {
            result.out = jsonRecord(fixJson(path, report, settings.dryRun), style);
        }
        return result;
    };
    if (style != OutputStyle::kLines)
        command.failureText = [style, settings](const std::string& path, const std::string& error) {
            const FixReport failed{Outcome::kFailed, error, {}, {}};
            if (style == OutputStyle::kCsv) return fixCsv(path, failed, settings.dryRun);
            return jsonRecord(fixJson(path, failed, settings.dryRun), style);
        };
    return runBatch(options.batch, command);
}

}  // namespace tool
