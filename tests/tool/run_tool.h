// Runs the taglens binary as a shell would, and captures what it printed.
// The binary's path is TAGLENS_TOOL. One file per platform starts the
// child (run_tool_posix.cpp, run_tool_win32.cpp).
#pragma once

#include <string>
#include <vector>

namespace tooltest {

struct ToolRun {
    int exitStatus = -1;  // -1 when it did not exit normally
    // What the program wrote, with Windows' CRLF line ends as "\n": the
    // tests compare what it said; rawOut and rawErr hold the bytes.
    std::string out;
    std::string err;
    std::string rawOut;
    std::string rawErr;
};

// Runs the program argv[0] (a path, or a name looked up in PATH) with
// `argv` in `workingDir` (the source tree when empty), stdin from the file
// `stdinPath` (/dev/null when empty; NUL on Windows).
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

// A path in `dir` that names something other than a regular file: a FIFO
// on POSIX, the NUL device on Windows.
std::string nonRegularFile(const std::string& dir);

}  // namespace tooltest
