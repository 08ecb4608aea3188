// The tool's three commands and the exit statuses they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch.h"

namespace tool {

enum ExitStatus : int {
    kExitSuccess = 0,     // every file succeeded
    kExitFileFailed = 1,  // at least one file failed; the others were still done
    kExitUsage = 2,       // the command line was wrong; no file was touched
};

struct ListOptions {
    BatchOptions batch;
};

struct SizeOptions {
    BatchOptions batch;
    std::uint32_t ifdLimit = 1;
};

struct FixOptions {
    BatchOptions batch;
    bool dryRun = false;
};

// The whole program: parses the command line (UTF-8 arguments, argv[0]
// the program) and runs the command. Returns the exit status.
int commandLineMain(int argc, char** argv);

int runList(const ListOptions& options);
int runSize(const SizeOptions& options);
int runFix(const FixOptions& options);

}  // namespace tool
