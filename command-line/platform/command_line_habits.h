// What the command line takes and its help says that differ by platform:
// the arguments that ask for help, and the help's words for what each
// platform does its own way (links to directories, the lists other tools
// write, the ways a run is interrupted).
#pragma once

#include <string>

namespace tool {

// Whether `argument` asks for help in this platform's habits: -? on
// every platform, and on Windows also /? and /h.
bool asksForHelp(const std::string& argument);

struct PlatformHelp {
    const char* recursive;     // the help of --recursive
    const char* nulSeparated;  // the help of -0
    const char* interrupted;   // the exit statuses of an interrupted run, and what they mean
};
const PlatformHelp& platformHelp();

}  // namespace tool
