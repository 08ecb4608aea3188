// The command line a worker process is started with, read back from the
// parse, so that every option given to a command reaches its workers
// without each command repeating them.
#pragma once

#include <CLI/CLI.hpp>

#include <set>
#include <string>
#include <vector>

namespace tool {

// The command's name and every option given to it as --NAME=VALUE, but
// those in `parentOnly` (which files, how many workers): the options that
// shape each file's result, in the order the command declares them. The
// FILE arguments, which have no option name, are the parent's too.
std::vector<std::string> workerArguments(const CLI::App& command, const std::set<const CLI::Option*>& parentOnly);

}  // namespace tool
