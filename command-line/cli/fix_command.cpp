// `taglens fix`: the StripByteCounts repair (repair/repair.h), with a
// report of what it did. With --json or --json-lines each file is an
// object: outcome, the reason (for any outcome but a repair),
// StripByteCounts before and after, and after a repair what an undo
// needs; with --csv a row of the same; a directory of the walk that cannot
// be read is an object or a row too, failed. With --recursive a symlink to
// a file outside the directories named is skipped unless
// --follow-symlinks-out says otherwise. With --quiet only the files
// repaired or failed are printed. With --undo LOG the files and what to
// put back come from the JSON lines of an earlier run: the last real
// repair of each file.
#include "cli/commands.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "batch/exit_status.h"
#include "batch/file_names.h"
#include "check/structure_check.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/text_output.h"
#include "repair/repair.h"
#include "repair/undo.h"

namespace tool {
namespace {

// The repairs of a log: the last one of each file, and the files in the
// order the log first names them.
struct RepairLog {
    std::vector<std::string> files;
    std::map<std::string, FieldWrite> writes;
    std::string error;  // why the log could not be read
};

// A line of the log is a real repair when it has a "write" whose fields
// are all numbers of their kind; any other line (a dry run, a file left
// alone or failed, a line that is not JSON) holds nothing to undo.
std::optional<std::pair<std::string, FieldWrite>> repairOfLine(const std::string& line) {
    using nlohmann::json;
    json record = json::parse(line, nullptr, false);
    if (!record.is_object() || !record.contains("write") || !record["write"].is_object()) return std::nullopt;
    const json& write = record["write"];
    for (const char* field : {"fieldOffset", "fieldWidth", "oldValue", "newValue", "fileSize"})
        if (!write.contains(field) || !write[field].is_number_unsigned()) return std::nullopt;
    if (!write.contains("modifiedNanoseconds") || !write["modifiedNanoseconds"].is_number_integer()) return std::nullopt;
    if (!write.contains("byteOrder") || !write["byteOrder"].is_string()) return std::nullopt;
    std::string order = write["byteOrder"].get<std::string>();
    if (order != "II" && order != "MM") return std::nullopt;
    std::string path;
    if (record.contains("fileBytes") && record["fileBytes"].is_string()) {
        bool ok = false;
        path = fromBase64(record["fileBytes"].get<std::string>(), ok);
        if (!ok) return std::nullopt;
    } else if (record.contains("file") && record["file"].is_string()) {
        path = record["file"].get<std::string>();
    }
    if (path.empty()) return std::nullopt;
    FieldWrite field;
    field.offset = write["fieldOffset"].get<std::uint64_t>();
    field.width = static_cast<std::uint32_t>(std::min<std::uint64_t>(write["fieldWidth"].get<std::uint64_t>(), 0xFF));
    field.bigEndian = order == "MM";
    field.oldValue = write["oldValue"].get<std::uint64_t>();
    field.newValue = write["newValue"].get<std::uint64_t>();
    field.fileSize = write["fileSize"].get<std::uint64_t>();
    field.modifiedNanoseconds = write["modifiedNanoseconds"].get<std::int64_t>();
    return std::make_pair(std::move(path), field);
}

RepairLog readRepairLog(const std::string& name) {
    RepairLog log;
    std::ifstream in(std::filesystem::u8path(name), std::ios::binary);
    if (!in) {
        log.error = "cannot read the log " + name;
        return log;
    }
    std::string line;
    while (std::getline(in, line)) {
        auto repair = repairOfLine(line);
        if (!repair) continue;
        if (log.writes.find(repair->first) == log.writes.end()) log.files.push_back(repair->first);
        log.writes[repair->first] = repair->second;
    }
    if (in.bad()) log.error = "cannot read the log " + name;
    return log;
}

}  // namespace

int runFix(const FixOptions& options) {
    BatchOptions batch = options.batch;
    batch.inputs.linksStayInTrees = !options.followSymlinksOut;
    BatchCommand command;
    command.style = outputStyle(batch, OutputStyle::kLines);
    command.summary = options.dryRun ? SummaryWords::kRepairDryRun : SummaryWords::kRepair;
    command.csvHeader = kFixCsvHeader;
    const OutputStyle style = command.style;
    const FixSettings settings{options.dryRun, options.minAgeSeconds, placeStructures};
    const bool quiet = batch.quiet;
    const bool escapeNames = batch.terminalOutput;
    auto resultOf = [style, settings, quiet, escapeNames](const std::string& path, const FixReport& report) {
        FileResult result;
        result.outcome = report.outcome;
        std::string text = fixText(report, settings.dryRun);
        if (report.outcome == Outcome::kFailed) result.error = text;
        // Quiet: a file left as it was prints nothing (the summary counts it).
        if (quiet && (report.outcome == Outcome::kNothingToRepair || report.outcome == Outcome::kSkipped))
            return result;
        if (style == OutputStyle::kLines) {
            if (report.outcome != Outcome::kFailed) result.out = displayName(path, escapeNames) + ": " + text + "\n";
        } else if (style == OutputStyle::kCsv) {
            result.out = fixCsv(path, report, settings.dryRun);
        } else {
            result.out = jsonRecord(fixJson(path, report, settings.dryRun), style);
        }
        return result;
    };
    command.work = [resultOf, settings](const std::string& path) { return resultOf(path, fixFile(path, settings)); };
    if (!options.undoLog.empty()) {
        auto log = std::make_shared<RepairLog>(readRepairLog(options.undoLog));
        if (!log->error.empty()) {
            std::cerr << "taglens: " << log->error << "\n";
            return kExitFileFailed;
        }
        if (!batch.worker) batch.inputs.files = log->files;
        command.work = [resultOf, settings, log](const std::string& path) {
            auto repair = log->writes.find(path);
            if (repair == log->writes.end()) return resultOf(path, FixReport{Outcome::kFailed, "not in the log", {}, {}, {}});
            return resultOf(path, undoRepair(path, repair->second, settings));
        };
    }
    command.leftOut = [resultOf](const std::string& path, const std::string& why) {
        return resultOf(path, FixReport{Outcome::kSkipped, why, {}, {}, {}});
    };
    if (style != OutputStyle::kLines)
        command.failureText = [style, settings](const std::string& path, const std::string& error) {
            const FixReport failed{Outcome::kFailed, error, {}, {}, {}};
            if (style == OutputStyle::kCsv) return fixCsv(path, failed, settings.dryRun);
            return jsonRecord(fixJson(path, failed, settings.dryRun), style);
        };
    return runBatch(batch, command);
}

}  // namespace tool
