// Each value is given back as it was typed, after "=", so that the worker
// parses it exactly as this process did, whatever it starts with.
#include "cli/worker_arguments.h"

namespace tool {

std::vector<std::string> workerArguments(const CLI::App& command, const std::set<const CLI::Option*>& parentOnly) {
    std::vector<std::string> arguments{command.get_name()};
    for (const CLI::Option* option : command.get_options()) {
        if (parentOnly.count(option) || option->count() == 0 || option->get_lnames().empty()) continue;
        for (const std::string& value : option->results())
            arguments.push_back("--" + option->get_lnames().front() + "=" + value);
    }
    return arguments;
}

}  // namespace tool
