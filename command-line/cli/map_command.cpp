// `taglens map`: one file's check drawn as a page, to a file (-o) or to
// stdout. The page is written only when the file could be checked; the
// file itself is only ever read, and -o naming it is refused.
#include "cli/commands.h"
#include "output/map_html.h"
#include "platform/page_file.h"
#include "platform/terminal.h"
#include "map/file_map.h"

namespace tool {

int runMap(const MapOptions& options) {
    auto fail = [&](const std::string& message) {
        writeText(Stream::kErr, "taglens: " + options.file + ": " + message + "\n");
        return kExitFileFailed;
    };
    if (!options.output.empty() && sameFile(options.file, options.output))
        return fail("-o names the file itself: the map is not written over it");
    FileMap map = buildFileMap(options.file, checkBudget(options.bound));
    if (!drawn(map.verdict)) return fail(map.reason);
    const std::string page = mapHtml(map);
    if (options.output.empty()) {
        writeText(Stream::kOut, page);
        return kExitSuccess;
    }
    const std::string problem = writeWholeFile(options.output, page);
    if (!problem.empty()) {
        writeText(Stream::kErr, "taglens: " + options.output + ": " + problem + "\n");
        return kExitFileFailed;
    }
    return kExitSuccess;
}

}  // namespace tool
