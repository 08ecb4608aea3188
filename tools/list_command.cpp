// `taglens list`: the header and every entry of every IFD of each file.
// Each IFD is written into the file's text as it is read, so nothing but
// that text is held. A file that fails part-way prints none of it, only
// the reason, so the text is handed on only once the whole file is read.
#include "commands.h"
#include "json_output.h"
#include "listing.h"
#include "text_output.h"

namespace tool {
namespace {

template <typename Writer>
FileResult listWith(const std::string& path, Writer& writer, std::string& out) {
    std::string error = visitListing(path, writer);
    if (!error.empty()) return FileResult{Outcome::kFailed, "", error};
    writer.finish();
    return FileResult{Outcome::kDone, std::move(out), ""};
}

}  // namespace

int runList(const ListOptions& options) {
    BatchCommand command;
    command.style = outputStyle(options.batch, OutputStyle::kBlocks);
    command.workerArguments = {"list"};
    for (const std::string& argument : outputArguments(options.batch)) command.workerArguments.push_back(argument);
    const OutputStyle style = command.style;
    command.work = [style](const std::string& path) {
        std::string out;
        if (style == OutputStyle::kBlocks) {
            ListingTextWriter writer(path, out);
            return listWith(path, writer, out);
        }
        ListingJsonWriter writer(path, style, out);
        FileResult result = listWith(path, writer, out);
        if (result.outcome == Outcome::kFailed) result.out = jsonRecord(errorJson(path, result.error), style);
        return result;
    };
    return runBatch(options.batch, command);
}

}  // namespace tool
