// The command line's habits on Windows: /?, /h and -? ask for help as -h
// does (only as whole arguments: no file name holds "?", and "/h" at the
// root of a drive is written \h); a junction or a symbolic link to a
// directory is not walked; Ctrl-C and Ctrl-Break stop a run, and closing
// the console window ends it at once.
#include "platform/command_line_habits.h"

namespace tool {

bool asksForHelp(const std::string& argument) {
    return argument == "/?" || argument == "-?" || argument == "/h" || argument == "/H";
}

const PlatformHelp& platformHelp() {
    static const PlatformHelp help{
        "Walk directories: files ending .tif or .tiff in any case; junctions and symbolic links to directories "
        "are not followed",
        "The --files-from list is separated by NULs, not line ends",
        "130 interrupted by Ctrl-C or Ctrl-Break: no file was started after it;\n"
        "list and check cut the files in flight at their next IFD and say so,\n"
        "the other commands finish them; all are reported. Closing the console\n"
        "window ends the run at once."};
    return help;
}

}  // namespace tool
