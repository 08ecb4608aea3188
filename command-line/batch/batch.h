// Running a command over a batch of files: in this process, or spread over
// worker processes (--jobs) with the output in input order all the same.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_output.h"
#include "batch/file_result.h"
#include "batch/path_source.h"

namespace tool {

struct BatchOptions {
    InputOptions inputs;
    unsigned jobs = 1;    // worker processes; 1 works here, 0 means one per core
    bool worker = false;  // this process is a worker: paths come from the parent
    bool json = false;
    bool jsonLines = false;
    bool csv = false;
    bool csvRaw = false;  // --csv-raw: cells that begin as formulas do are written as they are
    // Print only the files that changed or failed (and the summary).
    bool quiet = false;
    // No summary line at the end (one chunk of a larger run, say).
    bool noSummary = false;
    // Stdout is a terminal (the parent's, for a worker): names are shown
    // with their control characters escaped.
    bool terminalOutput = false;
    // The command line a worker is started with: the command and the
    // options that shape each file's result, not the inputs.
    std::vector<std::string> workerArguments;
};

// One file's work: the same function runs here and in a worker.
using FileWork = std::function<FileResult(const std::string& path)>;
// One file's work whose text can be long: it writes into `spool`, which
// streams the text to stdout as it is made when the output's order allows
// (in one process, always), and returns the rest in the result.
using SpooledWork = std::function<FileResult(const std::string& path, OutputSpool& spool)>;

// The stdout text for a path that failed before any work on it began (a
// directory of the walk that cannot be read, the list of files itself):
// with JSON output, the command's object for a failure, so that there is
// one object for each entry the summary counts.
using FailureText = std::function<std::string(const std::string& path, const std::string& error)>;

// What a path the walk left out (InputItem::leftOut) came to, with why.
using LeftOutResult = std::function<FileResult(const std::string& path, const std::string& why)>;

struct BatchCommand {
    FileWork work;
    SpooledWork spooledWork;  // in place of `work`, when set
    FailureText failureText;  // none: such a failure is on stderr only
    LeftOutResult leftOut;    // for commands whose walk leaves paths out (InputOptions::linksStayInTrees)
    OutputStyle style = OutputStyle::kLines;
    // With --csv, the header row printed before the files' rows.
    std::string csvHeader;
    // The command's outcomes: their words in the summary, those that make
    // the run exit 1.
    BatchOutcomes outcomes;
};

// Why a file fails whose work threw `failure`: memory that ran out, or
// another failure inside it.
std::string failureReason(const std::exception& failure);

// The output style for the options: JSON, JSON lines, CSV, or `textStyle`.
OutputStyle outputStyle(const BatchOptions& options, OutputStyle textStyle);

// Runs the batch and returns the exit status; as a worker, serves the
// parent until its input ends. On Ctrl-C or SIGTERM no further file is
// started; the files in flight end (the command's work may cut a file
// short, as list and check do), every result that came is printed
// (in input order, past the files that never started), and the exit
// status is the interrupt's.
int runBatch(const BatchOptions& options, const BatchCommand& command);

// The hidden option that makes a process a worker.
constexpr const char* kWorkerOption = "--batch-worker";
// The hidden option that tells a worker the parent's stdout is a terminal.
constexpr const char* kTerminalOutputOption = "--terminal-output";

}  // namespace tool
