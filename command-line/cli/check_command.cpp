// `taglens check`: each file's verdict and findings (check/check_file.h),
// as text, JSON or CSV (one row a file). A file that cannot be opened or read fails, with its
// reason on stderr; one that is no TIFF, or a TIFF the library does not
// read, says so with its reason. The run exits 1 for any of these and for
// a file with an error, and with --strict also for warnings. --select and
// --ignore choose the codes reported and counted; --summary-by-code counts
// each code's findings over the run (a line on stderr, and with JSON one
// last object).
#include "batch/file_names.h"
#include "cli/commands.h"
#include "output/check_output.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/outcome_words.h"
#include "check/check_file.h"

namespace tool {
namespace {

// --select first (none: every code), then --ignore; the names are known
// codes, as the parse made sure.
CodeSelection selectionOf(const CheckOptions& options) {
    CodeSelection selection;
    if (!options.select.empty()) selection.reported.reset();
    for (const std::string& name : options.select)
        if (std::optional<CheckCode> code = codeNamed(name)) selection.reported.set(static_cast<std::size_t>(*code));
    for (const std::string& name : options.ignore)
        if (std::optional<CheckCode> code = codeNamed(name)) selection.reported.reset(static_cast<std::size_t>(*code));
    return selection;
}

// {"summary": {"files", "outcomes": {VERDICT: N}, "findingsByCode": {CODE: N}}},
// every verdict in the summary line's order ("interrupted" only in a run
// that had one), and the codes that were found, in the table's order.
std::string summaryRecord(const BatchTotals& totals, const BatchOutcomes& table, OutputStyle style) {
    nlohmann::ordered_json outcomes = nlohmann::ordered_json::object();
    for (OutcomeIndex outcome : table.summaryOrder)
        if (totals.outcomes[outcome] > 0 || outcome != index(FileOutcome::kInterrupted))
            outcomes[std::string(outcomeWord(static_cast<FileOutcome>(outcome)))] = totals.outcomes[outcome];
    nlohmann::ordered_json byCode = nlohmann::ordered_json::object();
    for (std::size_t code = 0; code < totals.tallies.size(); ++code)
        if (totals.tallies[code] > 0)
            byCode[std::string(codeInfo(static_cast<CheckCode>(code)).name)] = totals.tallies[code];
    nlohmann::ordered_json summary = {{"files", totals.files}, {"outcomes", outcomes}, {"findingsByCode", byCode}};
    return jsonRecord({{"summary", summary}}, style);
}

}  // namespace

int runCheck(const CheckOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    command.outcomes = checkOutcomes(options.strict);
    command.csvHeader = kCheckCsvHeader;
    const OutputStyle style = command.style;
    const bool quiet = options.batch.quiet;
    const bool escapeNames = options.batch.terminalOutput;
    const CheckBudget budget = checkBudget(options.bound);
    const CodeSelection selection = selectionOf(options);
    const bool byCode = options.summaryByCode;
    if (byCode) {
        for (std::size_t code = 0; code < kCheckCodeCount; ++code)
            command.outcomes.tallyNames.emplace_back(codeInfo(static_cast<CheckCode>(code)).name);
        command.outcomes.tallyTitle = "findings by code";
        command.outcomes.summaryRecord = [style, table = command.outcomes](const BatchTotals& totals) {
            return summaryRecord(totals, table, style);
        };
    }
    command.work = [style, quiet, escapeNames, budget, selection, byCode](const std::string& path) {
        FileCheck check = checkFile(path, budget, selection);
        FileResult result;
        result.outcome = index(checkOutcome(check.verdict));
        if (byCode) result.tallies.assign(check.report.counts.begin(), check.report.counts.end());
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
