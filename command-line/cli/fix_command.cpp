// `taglens fix`: the StripByteCounts repair (reading/repair.h), with a
// report of what it did. With --json or --json-lines each file is an
// object: outcome, the reason (for any outcome but a repair),
// StripByteCounts before and after; a directory of the walk that cannot
// be read is an object too, failed.
#include "cli/commands.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "reading/repair.h"

namespace tool {

int runFix(const FixOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    command.summary = options.dryRun ? SummaryWords::kRepairDryRun : SummaryWords::kRepair;
    const OutputStyle style = command.style;
    const FixSettings settings{options.dryRun, options.minAgeSeconds};
    command.work = [style, settings](const std::string& path) {
        FixReport report = fixFile(path, settings);
        FileResult result;
        result.outcome = report.outcome;
        std::string text = fixText(report, settings.dryRun);
        if (report.outcome == Outcome::kFailed) result.error = text;
        if (style == OutputStyle::kLines) {
            if (report.outcome != Outcome::kFailed) result.out = path + ": " + text + "\n";
        } else {
            result.out = jsonRecord(fixJson(path, report, settings.dryRun), style);
        }
        return result;
    };
    if (style != OutputStyle::kLines)
        command.failureText = [style, settings](const std::string& path, const std::string& error) {
            return jsonRecord(fixJson(path, FixReport{Outcome::kFailed, error, {}, {}}, settings.dryRun), style);
        };
    return runBatch(options.batch, command);
}

}  // namespace tool
