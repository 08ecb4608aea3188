// The tool's commands and the options each is parsed into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/exit_status.h"
#include "check/check_context.h"
#include "exports/listing.h"
#include "repair/repair.h"

namespace tool {

// The bound on the entries one file's reading may go through, which every
// command that reads each entry takes from --max-entries (addEntryBound).
struct EntryBound {
    std::uint64_t maxEntries = kDefaultMaxEntries;  // 0: no bound
};

// The work bounds of a check (and of the map built on it), with its entry
// bound from --max-entries.
inline CheckBudget checkBudget(const EntryBound& bound) {
    CheckBudget budget;
    budget.entries = bound.maxEntries == 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(bound.maxEntries);
    return budget;
}

struct ListOptions {
    BatchOptions batch;
    EntryBound bound;
    std::uint64_t maxOutputBytes = kDefaultMaxOutputBytes;  // per file; 0: no bound
};

struct SizeOptions {
    BatchOptions batch;
    std::uint32_t ifdLimit = 1;
};

struct MapOptions {
    std::string file;
    std::string output;  // empty: stdout
    EntryBound bound;
};

struct FixOptions {
    BatchOptions batch;
    bool dryRun = false;
    std::uint32_t minAgeSeconds = kDefaultMinAgeSeconds;
    // With --recursive, repair through symlinks to files outside the
    // directories named too.
    bool followSymlinksOut = false;
    // --undo: the JSON lines of an earlier run, whose repairs are undone.
    std::string undoLog;
};

struct CheckOptions {
    BatchOptions batch;
    EntryBound bound;
    bool strict = false;  // warnings fail the run too
    std::vector<std::string> select;  // codes: only these are reported and counted (none: all)
    std::vector<std::string> ignore;  // codes: these are not
    bool summaryByCode = false;       // the summary counts the findings of each code
};

// The whole program: parses the command line (UTF-8 arguments, argv[0]
// the program) and runs the command. Returns the exit status.
int commandLineMain(int argc, char** argv);

int runList(const ListOptions& options);
int runSize(const SizeOptions& options);
int runFix(const FixOptions& options);
int runCheck(const CheckOptions& options);
int runMap(const MapOptions& options);

}  // namespace tool
