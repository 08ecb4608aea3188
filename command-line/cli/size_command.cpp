// `taglens size`: width, height and both resolutions of each file, one
// library call per file, so that thousands of files go quickly.
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "reading/ifd_end_warnings.h"
#include "reading/size_reading.h"

namespace tool {

int runSize(const SizeOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kLines);
    const OutputStyle style = command.style;
    const std::uint32_t ifdLimit = options.ifdLimit;
    command.work = [style, ifdLimit](const std::string& path) {
        SizeResult result = readSize(path, ifdLimit);
        const bool json = style != OutputStyle::kLines;
        if (!result.ok()) return FileResult{Outcome::kFailed, json ? jsonRecord(errorJson(path, result.error), style) : "",
                                            result.error};
        // The library reads an IFD past the end of the file as zeros and
        // answers all the same: say so on stderr, and in the JSON.
        std::vector<std::string> warnings = ifdEndWarnings(path, ifdLimit);
        return FileResult{Outcome::kDone,
                          json ? jsonRecord(sizeJson(path, result.size, warnings), style) : sizeText(path, result.size),
                          warningMessage(warnings)};
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
