// The tool's three commands and the options each is parsed into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/exit_status.h"
#include "reading/listing.h"

namespace tool {

// The bound on the entries one file's reading may go through, which every
// command that reads each entry takes from --max-entries (addEntryBound).
struct EntryBound {
    std::uint64_t maxEntries = kDefaultMaxEntries;  // 0: no bound
};

struct ListOptions {
    BatchOptions batch;
    EntryBound bound;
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
