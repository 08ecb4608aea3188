// Running the taglens binary: the argument vector and the stdin file, the
// same on every platform; runCommand, which starts the child, is in one
// file per platform (run_tool_posix.cpp, run_tool_win32.cpp).
#include "run_tool.h"

#include <cstdint>

#include "temp_file.h"

namespace tooltest {

ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDir) {
    std::vector<std::string> argv{TAGLENS_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, workingDir);
}

ToolRun runToolWithInput(const std::vector<std::string>& args, const std::string& input,
                         const std::string& workingDir) {
    tifftest::TempFile stdinFile(std::vector<std::uint8_t>(input.begin(), input.end()), ".input");
    std::vector<std::string> argv{TAGLENS_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, workingDir, stdinFile.path());
}

}  // namespace tooltest
