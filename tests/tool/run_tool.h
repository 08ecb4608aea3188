// Runs the taglens binary as a shell would, and captures what it printed.
// The binary's path is TAGLENS_TOOL.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

struct ToolRun {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs the program argv[0] (a path, or a name looked up in PATH) with
// `argv` in `workingDir` (the source tree when empty), stdin from the file
// `stdinPath` (/dev/null when empty).
ToolRun runCommand(const std::vector<std::string>& argv, const std::string& workingDir = "",
                   const std::string& stdinPath = "");

// Runs `taglens ARGS...` in the directory `workingDir` (the source tree
// when empty, so that samples/... names work), stdin from /dev/null.
ToolRun runTool(const std::vector<std::string>& args, const std::string& workingDir = "");

// Runs `taglens ARGS...` with `input` on its stdin.
ToolRun runToolWithInput(const std::vector<std::string>& args, const std::string& input,
                         const std::string& workingDir = "");

// The source tree, where samples/ and tests/tool/golden/ are.
std::string sourceDir();

}  // namespace tooltest
