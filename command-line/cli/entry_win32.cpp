// The program's entry on Windows. The arguments arrive as UTF-16 (wmain,
// linked with -municode) and go on as UTF-8, so that every character of a
// file name survives until the path is handed to the library, which takes
// the ANSI code page (platform/win32/file_system.cpp decides there whether
// it can). Standard input is read in binary mode.
//
// cmd.exe passes wildcards on as they are; as with Windows' own console
// tools, the program expands them itself (`taglens size scans\*.tif`):
// _dowildcard asks the C run time to, before wmain.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/win32/support/standard_input.h"
#include "platform/win32/support/windows_text.h"

extern "C" {
int _dowildcard = -1;
}

int wmain(int argc, wchar_t** argv) {
    tool::readStandardInputAsBytes();
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(tool::utf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return tool::commandLineMain(argc, pointers.data());
}
