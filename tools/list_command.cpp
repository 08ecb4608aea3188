// `taglens list`: the header and every entry of every IFD of each file.
#include <nlohmann/json.hpp>

#include "commands.h"
#include "json_output.h"
#include "listing.h"
#include "text_output.h"

namespace tool {

// Builds a BatchCommand and leaves running it over the files to runBatch. The style is settled
// first, with kBlocks handed to outputStyle, since both the worker arguments and the per-file work
// belong to that choice.
int runList(const ListOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kBlocks);
    command.workerArguments = {"list"};
    for (const std::string& argument : outputArguments(options.batch)) command.workerArguments.push_back(argument);
    // A local copy, so that the lambda holds the style by value and no reference to `command`.
    const OutputStyle style = command.style;
    command.work = [style](const std::string& path) {
        ListingResult result = readListing(path);
        const bool json = style != OutputStyle::kBlocks;
        // A failure in a JSON style is reported twice, as an error object in the output and as the
        // message; with kBlocks the output stays empty.
        if (!result.ok()) return FileResult{Outcome::kFailed, json ? jsonRecord(errorJson(path, result.error), style) : "",
                                            result.error};
        return FileResult{Outcome::kDone,
                          json ? jsonRecord(listingJson(path, result.listing), style) : listingText(path, result.listing),
                          ""};
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
