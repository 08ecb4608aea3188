// The tool's exit statuses, which every command and the batch share.
#pragma once

namespace tool {

enum ExitStatus : int {
    kExitSuccess = 0,     // every file succeeded
    kExitFileFailed = 1,  // at least one file failed; the others were still done
    kExitUsage = 2,       // the command line was wrong; no file was touched
    // Stopped early, by the shells' rule of 128 + the signal's number: no
    // file was started after it, the files in flight were done or cut (list
    // and check cut theirs at the next IFD), and every result was printed.
    kExitInterrupted = 130,  // Ctrl-C (SIGINT; on Windows also Ctrl-Break)
    kExitTerminated = 143,   // SIGTERM
};

}  // namespace tool
