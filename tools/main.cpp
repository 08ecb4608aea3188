// The taglens command line: parses the arguments with CLI11 and runs one
// of the commands. Exit status 0 when every file succeeded, 1 when any
// file failed, 2 for a usage error. The program's entry point, which hands
// over the arguments as UTF-8, is per platform (entry_posix.cpp,
// entry_win32.cpp).
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "commands.h"

namespace {

constexpr const char* kDescription =
    "taglens: look inside little-endian TIFF files without decoding their images.\n"
    "Lists the header and the entries of every IFD, reports width, height and\n"
    "resolution, and repairs a single strip whose StripByteCounts runs past the\n"
    "end of the file.";

void addFiles(CLI::App& command, std::vector<std::string>& files) {
    command.add_option("FILE", files, "TIFF files")->type_name("")->required();
}

int run(int argc, char** argv) {
    CLI::App app(kDescription, "taglens");
    app.set_version_flag("--version", std::string("taglens ") + TAGLENS_VERSION);
    app.require_subcommand(1);

    tool::ListOptions list;
    CLI::App* listCommand = app.add_subcommand(
        "list", "Print the header and every entry of every IFD of each file, with the value as text");
    addFiles(*listCommand, list.files);
    listCommand->add_flag("--json", list.json, "Print one JSON document instead of text");

    tool::SizeOptions size;
    CLI::App* sizeCommand =
        app.add_subcommand("size", "Print width, height and both resolutions of each file");
    addFiles(*sizeCommand, size.files);
    sizeCommand
        ->add_option("--ifds", size.ifdLimit,
                     "Read at most N IFDs; later IFDs overwrite what earlier ones set")
        ->type_name("N")
        ->capture_default_str();
    sizeCommand->add_flag("--json", size.json, "Print one JSON document instead of text");

    tool::FixOptions fix;
    CLI::App* fixCommand = app.add_subcommand(
        "fix", "Shorten a single strip's StripByteCounts that runs past the end of the file");
    addFiles(*fixCommand, fix.files);
    fixCommand->add_flag("--dry-run", fix.dryRun,
                         "Repair a temporary copy and report what would change; the file is not touched");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; every real parse error is a usage error.
        return app.exit(e) == 0 ? tool::kExitSuccess : tool::kExitUsage;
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
