// Running a command over a batch of files: in this process, or spread over
// worker processes (--jobs) with the output in input order all the same.
#pragma once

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
    // The command line a worker is started with: the command and the
    // options that shape each file's result, not the inputs.
    std::vector<std::string> workerArguments;
};

// One file's work: the same function runs here and in a worker.
using FileWork = std::function<FileResult(const std::string& path)>;

struct BatchCommand {
    FileWork work;
    OutputStyle style = OutputStyle::kLines;
    SummaryWords summary = SummaryWords::kRead;
    FailingOutcomes failing = {Outcome::kFailed};  // the outcomes that make the run exit 1
};

// The output style for the options: JSON, JSON lines, or `textStyle`.
OutputStyle outputStyle(const BatchOptions& options, OutputStyle textStyle);

// Runs the batch and returns the exit status; as a worker, serves the
// parent until its input ends.
int runBatch(const BatchOptions& options, const BatchCommand& command);

// The hidden option that makes a process a worker.
constexpr const char* kWorkerOption = "--batch-worker";

}  // namespace tool
