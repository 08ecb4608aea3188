// `taglens map`: one file's check drawn as a page, to a file (-o) or to
// stdout. The page is written only when the file could be checked; the
// file itself is only ever read, and -o naming it is refused. Ctrl-C or
// SIGTERM cuts the check at its next IFD: the page of what was checked
// says so, and the exit status is the interrupt's (a second one ends the
// tool at once).
#include "cli/commands.h"
#include "output/map_html.h"
#include "platform/interrupts.h"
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
    catchInterrupts(false);
    FileMap map = buildFileMap(options.file, checkBudget(options.bound));
    if (!drawn(map.verdict)) return fail(map.reason);
    const std::string page = mapHtml(map);
    int status = kExitSuccess;
    if (options.output.empty()) {
        writeText(Stream::kOut, page);
    } else if (const std::string problem = writeWholeFile(options.output, page); !problem.empty()) {
        writeText(Stream::kErr, "taglens: " + options.output + ": " + problem + "\n");
        status = kExitFileFailed;
    }
    if (map.verdict == CheckVerdict::kInterrupted)
        writeText(Stream::kErr, "taglens: " + options.file + ": interrupted: the map shows only the part checked\n");
    switch (interruptRequested()) {
        case Interrupt::kInterrupt: return kExitInterrupted;
        case Interrupt::kTerminate: return kExitTerminated;
        default: return status;
    }
}

}  // namespace tool
