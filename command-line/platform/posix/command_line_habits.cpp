// The command line's habits on POSIX: -? asks for help as -h does; a
// directory reached through a symbolic link is not walked; find -print0
// writes NUL-separated lists; SIGINT and SIGTERM stop a run.
#include "platform/command_line_habits.h"

namespace tool {

bool asksForHelp(const std::string& argument) { return argument == "-?"; }

const PlatformHelp& platformHelp() {
    static const PlatformHelp help{
        "Walk directories: files ending .tif or .tiff in any case; symlinked directories are not followed",
        "The --files-from list is separated by NULs (find -print0)",
        "130 interrupted by Ctrl-C (SIGINT), 143 by SIGTERM: no file was started\n"
        "after it; list and check cut the files in flight at their next IFD and\n"
        "say so, the other commands finish them; all are reported."};
    return help;
}

}  // namespace tool
