// From a name to a verdict.
#include "check/check_file.h"

#include "exports/export_view.h"
#include "exports/file_problems.h"
#include "tiff/file_byte_source.h"
#include "check/structure_check.h"
#include "tiff/not_a_tiff.h"

namespace tool {
namespace {

// Turns a file into a verdict and a reason. checkFile reads the header view first and turns away
// files it cannot judge, then opens the file and hands it to checkSource, which runs the checks
// and ranks what they counted. unchecked builds the results that carry a reason but an empty
// report.
FileCheck unchecked(CheckVerdict verdict, std::string reason) {
    FileCheck check;
    check.verdict = verdict;
    check.reason = std::move(reason);
    return check;
}

}  // namespace

FileCheck checkFile(const std::string& path, const CheckBudget& budget, const CodeSelection& selection) {
    ExportView view = readExportView(path, false);
    if (view.state == ExportState::kHeaderRefused) return unchecked(CheckVerdict::kNotChecked, view.error);
    // A header the file ends inside is checked: header-cut says so.
    if (view.state != ExportState::kRead && view.state != ExportState::kNotTiff &&
        view.state != ExportState::kHeaderCut)
        return unchecked(CheckVerdict::kFailed, view.error);
    std::string error;
    std::unique_ptr<FileByteSource> source = FileByteSource::open(path, error);
    if (!source) return unchecked(CheckVerdict::kFailed, error);
    return checkSource(*source, view, budget, selection);
}

FileCheck checkSource(ByteSource& source, const ExportView& view, const CheckBudget& budget,
                      const CodeSelection& selection) {
    FileCheck check;
    if (view.state == ExportState::kNotTiff) {
        check.report = checkNotTiff(source, selection);
        check.verdict = CheckVerdict::kNotTiff;
        check.reason = view.error;
        return check;
    }
    check.report = checkStructure(source, view, budget, selection);
    // Tested before the other outcomes: a fresh FileCheck is returned, so findings made before the
    // failed read are dropped. An interrupted check keeps its own.
    if (check.report.readFailed) return unchecked(CheckVerdict::kFailed, "a read of the file failed");
    if (check.report.interrupted) {
        check.verdict = CheckVerdict::kInterrupted;
        check.reason = "interrupted before the end of the file: the findings are those of the part checked";
        return check;
    }
    // Errors outrank warnings, whatever their numbers: 1 error and 30 warnings give kErrors. Codes
    // not selected are not counted, so a file with only those is kWellFormed.
    check.verdict = check.report.count(Severity::kError) > 0     ? CheckVerdict::kErrors
                    : check.report.count(Severity::kWarning) > 0 ? CheckVerdict::kWarnings
                                                                 : CheckVerdict::kWellFormed;
    return check;
}

}  // namespace tool
