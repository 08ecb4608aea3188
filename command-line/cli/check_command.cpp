// `taglens check`: each file's verdict and findings (reading/check_file.h),
// as text or JSON. A file that cannot be opened or read fails, with its
// reason on stderr; one the library does not read is "not checked". The
// run exits 1 when a file has an error or failed, and with --strict also
// for warnings and files not checked.
#include "cli/commands.h"
#include "output/check_output.h"
#include "output/json_output.h"
#include "reading/check_file.h"

namespace tool {
namespace {

Outcome outcomeOf(CheckVerdict verdict) {
    switch (verdict) {
        case CheckVerdict::kWellFormed: return Outcome::kWellFormed;
        case CheckVerdict::kWarnings: return Outcome::kWarnings;
        case CheckVerdict::kErrors: return Outcome::kErrors;
        case CheckVerdict::kNotChecked: return Outcome::kNotChecked;
        default: return Outcome::kFailed;
    }
}

}  // namespace

int runCheck(const CheckOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    command.summary = SummaryWords::kCheck;
    command.failing = options.strict ? FailingOutcomes{Outcome::kFailed, Outcome::kErrors, Outcome::kWarnings,
                                                       Outcome::kNotChecked}
                                     : FailingOutcomes{Outcome::kFailed, Outcome::kErrors};
    const OutputStyle style = command.style;
    command.work = [style](const std::string& path) {
        FileCheck check = checkFile(path);
        FileResult result;
        result.outcome = outcomeOf(check.verdict);
        if (check.verdict == CheckVerdict::kFailed) result.error = check.reason;
        result.out = style == OutputStyle::kLines ? checkText(path, check) : jsonRecord(checkJson(path, check), style);
        return result;
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
