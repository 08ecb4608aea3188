// The taglens command line: parses the arguments with CLI11 and runs one
// of the commands. Exit status 0 when every file succeeded, 1 when any
// file failed, 2 for a usage error. The program's entry point, which hands
// over the arguments as UTF-8, is per platform (entry_posix.cpp,
// entry_win32.cpp).
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <set>

#include "cli/commands.h"
#include "cli/worker_arguments.h"

namespace {

constexpr const char* kDescription =
    "taglens: look inside little-endian TIFF files without decoding their images.\n"
    "Lists the header and the entries of every IFD, reports width, height and\n"
    "resolution, and repairs a single strip whose StripByteCounts runs past the\n"
    "end of the file.";

constexpr const char* kBatchFooter =
    "\nEvery command takes many files: FILE arguments, directories with --recursive\n"
    "(.tif and .tiff files, or every file with --all-files), and --files-from LIST\n"
    "(one path a line, - for stdin, -0 for NUL-separated). --jobs N works in N\n"
    "processes with the output in the same order; --json prints one JSON array,\n"
    "--json-lines one object a line. A run over more than one file ends with a\n"
    "summary line on stderr. See taglens COMMAND --help.";

// More worker processes than this is a mistake, not a machine.
constexpr unsigned kMostJobs = 1024;

// The inputs, --jobs and the output options every command shares. Which
// files and how many workers are the parent's alone: they go into
// `parentOnly`, so that a worker's command line leaves them out.
void addBatchOptions(CLI::App& command, tool::BatchOptions& batch, std::set<const CLI::Option*>& parentOnly) {
    tool::InputOptions& inputs = batch.inputs;
    command.add_option("FILE", inputs.files, "TIFF files (directories too, with --recursive)")->type_name("");
    command.add_flag("-r,--recursive", inputs.recursive,
                     "Walk directories: files ending .tif or .tiff in any case; symlinked directories are not followed");
    command.add_flag("--all-files", inputs.allFiles, "With --recursive, take every regular file, whatever its name");
    command.add_option("--files-from", inputs.filesFrom, "Also take the paths listed in LIST, one a line; - for stdin")
        ->type_name("LIST");
    command.add_flag("-0,--null", inputs.nulSeparated, "The --files-from list is separated by NULs (find -print0)");
    command.add_option("-j,--jobs", batch.jobs, "Work in N processes, output in the same order; 0: one per core")
        ->type_name("N")
        ->check(CLI::Range(0u, kMostJobs))
        ->capture_default_str();
    for (const CLI::Option* option : command.get_options()) parentOnly.insert(option);  // --help too

    CLI::Option* json = command.add_flag("--json", batch.json, "Print one JSON document (an array) instead of text");
    command.add_flag("--json-lines", batch.jsonLines, "Print one JSON object a line instead of text")->excludes(json);
    // Started by the tool itself, which adds it to a worker's command line.
    parentOnly.insert(command.add_flag(tool::kWorkerOption, batch.worker)->group(""));
}

// --max-entries, the one option of the entry bound: each command that reads
// every entry of a file adds it over its own EntryBound. Workers get it
// with the rest of the command's options.
void addEntryBound(CLI::App& command, tool::EntryBound& bound) {
    command
        .add_option("--max-entries", bound.maxEntries,
                    "Stop a file after N entries: it fails, with the entries so far; 0: no bound")
        ->type_name("N")
        ->capture_default_str();
}

bool hasInputs(const tool::BatchOptions& batch) {
    return batch.worker || !batch.inputs.files.empty() || !batch.inputs.filesFrom.empty();
}

int run(int argc, char** argv) {
    CLI::App app(kDescription, "taglens");
    // On Windows CLI11 would read "/scans/a.tif" as an option "/scans...":
    // a path with a leading slash is a file there too.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("taglens ") + TAGLENS_VERSION);
    app.require_subcommand(1);
    app.footer(kBatchFooter);

    std::set<const CLI::Option*> parentOnly;
    tool::ListOptions list;
    CLI::App* listCommand = app.add_subcommand(
        "list", "Print the header and every entry of every IFD of each file, with the value as text");
    addBatchOptions(*listCommand, list.batch, parentOnly);
    addEntryBound(*listCommand, list.bound);

    tool::SizeOptions size;
    CLI::App* sizeCommand =
        app.add_subcommand("size", "Print width, height and both resolutions of each file");
    addBatchOptions(*sizeCommand, size.batch, parentOnly);
    sizeCommand
        ->add_option("--ifds", size.ifdLimit,
                     "Read at most N IFDs; later IFDs overwrite what earlier ones set")
        ->type_name("N")
        ->capture_default_str();

    tool::FixOptions fix;
    CLI::App* fixCommand = app.add_subcommand(
        "fix", "Shorten a single strip's StripByteCounts that runs past the end of the file");
    addBatchOptions(*fixCommand, fix.batch, parentOnly);
    fixCommand->add_flag("--dry-run", fix.dryRun,
                         "Repair a temporary copy and report what would change; the file is not touched");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; every real parse error is a usage error.
        return app.exit(e) == 0 ? tool::kExitSuccess : tool::kExitUsage;
    }

    CLI::App* command = *listCommand ? listCommand : *sizeCommand ? sizeCommand : fixCommand;
    tool::BatchOptions& batch = *listCommand ? list.batch : *sizeCommand ? size.batch : fix.batch;
    batch.workerArguments = tool::workerArguments(*command, parentOnly);
    if (!hasInputs(batch)) {
        std::cerr << "taglens: no FILE given (name files, or a list with --files-from)\n"
                  << "Run with --help for more information.\n";
        return tool::kExitUsage;
    }
    if (*listCommand) return tool::runList(list);
    if (*sizeCommand) return tool::runSize(size);
    return tool::runFix(fix);
}

}  // namespace

int tool::commandLineMain(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "taglens: " << e.what() << "\n";
        return tool::kExitFileFailed;
    }
}
