// The taglens command line: parses the arguments with CLI11 and runs one
// of the commands. Exit statuses are batch/exit_status.h's. The program's entry point, which hands
// over the arguments as UTF-8, is per platform (entry_posix.cpp,
// entry_win32.cpp).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/worker_arguments.h"
#include "output/csv_output.h"
#include "platform/command_line_habits.h"
#include "platform/terminal.h"

namespace {

constexpr const char* kDescription =
    "taglens: look inside little-endian TIFF files without decoding their images.\n"
    "Lists the header and the entries of every IFD, reports width, height and\n"
    "resolution, repairs a single strip whose StripByteCounts runs past the end\n"
    "of the file, and checks the structure of each file against TIFF 6.0.";

// The footer of the program's help and of the commands that take many
// files; the platform's words for how a run is interrupted end it.
std::string batchFooter() {
    return std::string(
               "\nEvery command but map takes many files: FILE arguments, directories with\n"
               "--recursive (.tif and .tiff files, or every file with --all-files), and\n"
               "--files-from LIST (one path a line, - for stdin, -0 for NUL-separated).\n"
               "--jobs N works in N processes with the output in the same order; --json\n"
               "prints one JSON array, --json-lines one object a line, --csv a header row\n"
               "and rows. A run over more than one file ends with a summary line on\n"
               "stderr. See taglens COMMAND --help.\n"
               "\n"
               "Exit status: 0 no file failed (fix: skipped files are not failures);\n"
               "1 some file failed: it could not be opened, read or written, or for fix\n"
               "the repair was refused or the file changed while it was repaired (the\n"
               "other files were still done); 2 usage error, no file touched;\n") +
           tool::platformHelp().interrupted;
}

constexpr const char* kMapFooter =
    "\nExit status: 0 the page was written; 1 the file could not be checked, or\n"
    "the page could not be written; 2 usage error; 130 or 143 interrupted (see\n"
    "taglens --help): the page of the part checked says it was cut.";

// How many single-character edits turn one word into the other.
std::size_t editDistance(const std::string& from, const std::string& to) {
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

// The usage error for a first argument that is not one of `commands` (an
// option is CLI11's to judge): it names the argument and the nearest
// command.
std::string notACommand(const std::string& word, const std::vector<std::string>& commands) {
    std::string nearest;
    std::size_t best = 3;  // more edits than 2 is another word
    std::string all;
    for (const std::string& command : commands) {
        const std::size_t distance = editDistance(word, command);
        if (distance < best) best = distance, nearest = command;
        all += (all.empty() ? "" : &command == &commands.back() ? " and " : ", ") + command;
    }
    std::string message = "taglens: " + word + " is not a command";
    if (!nearest.empty()) message += "; did you mean " + nearest + "?";
    return message + "\nThe commands are " + all + ": taglens COMMAND FILE...\nRun with --help for more information.\n";
}

// More worker processes than this is a mistake, not a machine.
constexpr unsigned kMostJobs = 1024;

// The inputs, --jobs and the output options every command shares. Which
// files and how many workers are the parent's alone: they go into
// `parentOnly`, so that a worker's command line leaves them out.
void addBatchOptions(CLI::App& command, tool::BatchOptions& batch, std::set<const CLI::Option*>& parentOnly) {
    tool::InputOptions& inputs = batch.inputs;
    command.add_option("FILE", inputs.files, "TIFF files (directories too, with --recursive)")->type_name("");
    command.add_flag("-r,--recursive", inputs.recursive, tool::platformHelp().recursive);
    command.add_flag("--all-files", inputs.allFiles, "With --recursive, take every regular file, whatever its name");
    command.add_option("--files-from", inputs.filesFrom, "Also take the paths listed in LIST, one a line; - for stdin")
        ->type_name("LIST");
    command.add_flag("-0,--null", inputs.nulSeparated, tool::platformHelp().nulSeparated);
    command.add_flag("--base64-names", inputs.base64Names,
                     "Each line of the --files-from list is a name in base64 (JSON's fileBytes)");
    command.add_option("-j,--jobs", batch.jobs, "Work in N processes, output in the same order; 0: one per core")
        ->type_name("N")
        ->check(CLI::Range(0u, kMostJobs))
        ->capture_default_str();
    command.add_flag("--no-summary", batch.noSummary, "No summary line at the end of the run");
    for (const CLI::Option* option : command.get_options()) parentOnly.insert(option);  // --help too

    CLI::Option* json = command.add_flag("--json", batch.json, "Print one JSON document (an array) instead of text");
    CLI::Option* jsonLines =
        command.add_flag("--json-lines", batch.jsonLines, "Print one JSON object a line instead of text")->excludes(json);
    CLI::Option* csv = command.add_flag("--csv", batch.csv, "Print CSV (a header row, then rows) instead of text")
                           ->excludes(json)
                           ->excludes(jsonLines);
    command
        .add_flag("--csv-raw", batch.csvRaw,
                  "With --csv, write cells that begin with = + - @ TAB or CR as they are, for machine readers "
                  "(by default they get a leading ' so that a spreadsheet does not run them)")
        ->needs(csv);
    // Set by the tool itself when its stdout is a terminal, for its workers.
    command.add_flag(tool::kTerminalOutputOption, batch.terminalOutput)->group("");
    // Started by the tool itself, which adds it to a worker's command line.
    parentOnly.insert(command.add_flag(tool::kWorkerOption, batch.worker)->group(""));
}

// --max-entries, the one option of the entry bound: each command that reads
// every entry of a file adds it over its own EntryBound. Workers get it
// with the rest of the command's options.
void addEntryBound(CLI::App& command, tool::EntryBound& bound, const std::string& what) {
    command
        .add_option("--max-entries", bound.maxEntries, what)
        ->type_name("N")
        ->capture_default_str();
}

bool hasInputs(const tool::BatchOptions& batch) {
    return batch.worker || !batch.inputs.files.empty() || !batch.inputs.filesFrom.empty();
}

int run(int argc, char** argv) {
    // The platform's ways of asking for help (/? on Windows) become --help.
    std::vector<std::string> arguments(argv, argv + argc);
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (tool::asksForHelp(arguments[i])) arguments[i] = "--help";
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());

    CLI::App app(kDescription, "taglens");
    // On Windows CLI11 would read "/scans/a.tif" as an option "/scans...":
    // a path with a leading slash is a file there too.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("taglens ") + TAGLENS_VERSION);
    app.require_subcommand(1);
    // Each command but map inherits this footer as it is added.
    app.footer(batchFooter());

    std::set<const CLI::Option*> parentOnly;
    tool::ListOptions list;
    CLI::App* listCommand = app.add_subcommand(
        "list", "Print the header and every entry of every IFD of each file, with the value as text");
    addBatchOptions(*listCommand, list.batch, parentOnly);
    addEntryBound(*listCommand, list.bound, "Stop a file after N entries: it fails, with the entries so far; 0: no bound");
    listCommand
        ->add_option("--max-output-bytes", list.maxOutputBytes,
                     "Stop a file before its output could pass N bytes: it fails, with the entries so far; 0: no bound")
        ->type_name("N")
        ->capture_default_str();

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
                         "Report what the repair would change, worked out from the entries and the length; "
                         "nothing is opened for writing");
    fixCommand
        ->add_option("--min-age", fix.minAgeSeconds,
                     "Skip files modified less than SECONDS ago, which may still be being written; 0: none")
        ->type_name("SECONDS")
        ->capture_default_str();
    fixCommand->add_flag("--follow-symlinks-out", fix.followSymlinksOut,
                         "With --recursive, also repair files that symlinks lead to outside the directories named "
                         "(left out, and reported skipped, unless this is given)");
    fixCommand
        ->add_option("--undo", fix.undoLog,
                     "Put back the values the repairs in LOG (the output of fix --json-lines) replaced, in each file "
                     "still as the repair left it; no FILE")
        ->type_name("LOG");
    fixCommand->add_flag("-q,--quiet", fix.batch.quiet,
                         "Print only the files repaired or failed (and the summary)");

    tool::CheckOptions check;
    CLI::App* checkCommand = app.add_subcommand(
        "check", "Say what is wrong with each file's structure: a verdict and findings with codes; never writes");
    addBatchOptions(*checkCommand, check.batch, parentOnly);
    addEntryBound(*checkCommand, check.bound,
                  "Read at most N entries of a file; past them a check-limit warning says so; 0: no bound");
    checkCommand->add_flag("--strict", check.strict, "Exit 1 for warnings too, not only errors");
    const CLI::Validator knownCode(
        [](std::string& name) { return tool::codeNamed(name) ? std::string() : "no check code is called " + name; },
        "CODE", "check code");
    // A list of codes, given once or more, that never takes the FILE arguments after it.
    auto addCodes = [&](const char* name, std::vector<std::string>& codes, const char* what) {
        checkCommand->add_option(name, codes, what)
            ->delimiter(',')
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->type_name("CODE,...")
            ->check(knownCode);
    };
    addCodes("--select", check.select, "Report and count only these codes (e.g. data-short,ifd-loop)");
    addCodes("--ignore", check.ignore, "Neither report nor count these codes");
    checkCommand->add_flag("--summary-by-code", check.summaryByCode,
                           "Count the findings of each code in the summary (and a summary object in JSON)");
    checkCommand->add_flag("-q,--quiet", check.batch.quiet, "Print only the files that are not well-formed (and the summary)");
    checkCommand->footer(
        "\nExit status: 0 when no file has an error, is no TIFF, is unsupported or failed,\n"
        "1 when any has or is (with --strict also when any has a warning), 2 for a usage error.");

    tool::MapOptions map;
    CLI::App* mapCommand = app.add_subcommand(
        "map", "Write one HTML page that draws where everything in a file lies, with what check finds");
    mapCommand->footer(kMapFooter);
    mapCommand->add_option("FILE", map.file, "The TIFF file")->required()->type_name("");
    mapCommand->add_option("-o,--output", map.output, "Write the page to OUT.html instead of stdout")
        ->type_name("OUT.html");
    addEntryBound(*mapCommand, map.bound,
                  "Read at most N entries of the file; past them a check-limit warning says so; 0: no bound");

    std::vector<std::string> commands;
    for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
        commands.push_back(command->get_name());
    if (arguments.size() > 1 && !arguments[1].empty() && arguments[1][0] != '-' &&
        std::find(commands.begin(), commands.end(), arguments[1]) == commands.end()) {
        std::cerr << notACommand(arguments[1], commands);
        return tool::kExitUsage;
    }
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; every real parse error is a usage error.
        return app.exit(e) == 0 ? tool::kExitSuccess : tool::kExitUsage;
    }

    if (*mapCommand) return tool::runMap(map);
    CLI::App* command = *listCommand ? listCommand : *sizeCommand ? sizeCommand : *fixCommand ? fixCommand : checkCommand;
    tool::BatchOptions& batch = *listCommand ? list.batch : *sizeCommand ? size.batch : *fixCommand ? fix.batch : check.batch;
    batch.workerArguments = tool::workerArguments(*command, parentOnly);
    tool::keepCsvFormulas(batch.csvRaw);
    if (!batch.worker && tool::isTerminal(tool::Stream::kOut)) {
        batch.terminalOutput = true;
        batch.workerArguments.push_back(tool::kTerminalOutputOption);
    }
    if (*fixCommand && !fix.undoLog.empty() && !batch.worker) {
        if (!batch.inputs.files.empty() || !batch.inputs.filesFrom.empty() || batch.inputs.recursive) {
            std::cerr << "taglens: --undo takes its files from the log: no FILE, --files-from or --recursive\n";
            return tool::kExitUsage;
        }
        return tool::runFix(fix);
    }
    if (!hasInputs(batch)) {
        std::cerr << "taglens: no FILE given (name files, or a list with --files-from)\n"
                  << "Run with --help for more information.\n";
        return tool::kExitUsage;
    }
    if (*listCommand) return tool::runList(list);
    if (*sizeCommand) return tool::runSize(size);
    if (*fixCommand) return tool::runFix(fix);
    return tool::runCheck(check);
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
