// `taglens fix`: the StripByteCounts repair (reading/repair.h), with a
// report of what it did. With --json or --json-lines each file is an
// object: outcome, the reason (for any outcome but a repair),
// StripByteCounts before and after.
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
    const bool dryRun = options.dryRun;
    command.work = [style, dryRun](const std::string& path) {
        FixReport report = fixFile(path, dryRun);
        FileResult result;
        result.outcome = report.outcome;
        std::string text = fixText(report, dryRun);
        if (report.outcome == Outcome::kFailed) result.error = text;
        if (style == OutputStyle::kLines) {
            if (report.outcome != Outcome::kFailed) result.out = path + ": " + text + "\n";
        } else {
            result.out = jsonRecord(fixJson(path, report, dryRun), style);
        }
        return result;
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
