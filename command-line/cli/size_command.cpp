// `taglens size`: width, height and both resolutions of each file, one
// library call per file, so that thousands of files go quickly.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/outcome_words.h"
#include "output/text_output.h"
#include "listing/ifd_end_warnings.h"
#include "exports/size_reading.h"

namespace tool {

int runSize(const SizeOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    const OutputStyle style = command.style;
    command.csvHeader = kSizeCsvHeader;
    command.outcomes = readOutcomes();
    const std::uint32_t ifdLimit = options.ifdLimit;
    const bool escapeNames = options.batch.terminalOutput;
    command.work = [style, ifdLimit, escapeNames](const std::string& path) {
        SizeResult result = readSize(path, ifdLimit);
        FileResult file{index(result.ok() ? FileOutcome::kDone : readFailure(result.error)), "", result.error};
        // The library reads an IFD past the end of the file as zeros and
        // answers all the same: say so on stderr, and in the JSON.
        const std::vector<std::string>& warnings = result.warnings;
        if (result.ok()) file.error = warningMessage(warnings);
        if (style == OutputStyle::kCsv)
            file.out = sizeCsv(path, result);
        else if (style != OutputStyle::kLines)
            file.out = jsonRecord(result.ok() ? sizeJson(path, result.size, warnings) : errorJson(path, result.error),
                                  style);
        else if (result.ok())
            file.out = sizeText(path, result.size, escapeNames);
        return file;
    };
    // A directory of the walk that cannot be read is a row or an object as a file that cannot be.
    if (style == OutputStyle::kCsv)
        command.failureText = [](const std::string& path, const std::string& error) {
            SizeResult failed;
            failed.error = error;
            return sizeCsv(path, failed);
        };
    if (style == OutputStyle::kJsonArray || style == OutputStyle::kJsonLines)
        command.failureText = [style](const std::string& path, const std::string& error) {
            return jsonRecord(errorJson(path, error), style);
        };
    // A path that could not be had (a walk's error) gets its row too.
    if (style == OutputStyle::kCsv)
        command.failureText = [](const std::string& path, const std::string& error) {
            SizeResult failed;
            failed.error = error;
            return sizeCsv(path, failed);
        };
    return runBatch(options.batch, command);
}

}  // namespace tool
