// The tool's three commands and the exit statuses they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

enum ExitStatus : int {
    kExitSuccess = 0,     // every file succeeded
    kExitFileFailed = 1,  // at least one file failed; the others were still done
    kExitUsage = 2,       // the command line was wrong; no file was touched
};

struct ListOptions {
    std::vector<std::string> files;
    bool json = false;
};

struct SizeOptions {
    std::vector<std::string> files;
    std::uint32_t ifdLimit = 1;
    bool json = false;
};

struct FixOptions {
    std::vector<std::string> files;
    bool dryRun = false;
};

// The whole program: parses the command line (UTF-8 arguments, argv[0]
// the program) and runs the command. Returns the exit status.
int commandLineMain(int argc, char** argv);

int runList(const ListOptions& options);
int runSize(const SizeOptions& options);
int runFix(const FixOptions& options);

}  // namespace tool
