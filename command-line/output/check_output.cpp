// The check's text and JSON. Messages are the checker's own words with the
// file's numbers; a text from the file in them is already escaped. The
// file's name is shown as the other commands show it.
#include "output/check_output.h"

#include "output/json_output.h"
#include "output/outcome_words.h"
#include "output/where_text.h"

#include <fmt/core.h>

#include "tiff/tiff_names.h"

namespace tool {
namespace {

// "1 error", "2 warnings": plain digits, as scripts read them.
std::string countOf(std::size_t n, std::string_view word) { return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"); }

// Looks at the listed findings only; those that the report merely counts per code have no part in
// the answer.
bool anyFixable(const CheckReport& report) {
    for (const Finding& finding : report.findings)
        if (finding.fixable) return true;
    return false;
}

}  // namespace

std::string_view verdictName(CheckVerdict verdict) { return outcomeWord(checkOutcome(verdict)); }

std::string checkText(const std::string& path, const FileCheck& check) {
    // Returns before the path is written, so a failed file leaves no half line in the output.
    if (check.verdict == CheckVerdict::kFailed) return "";
    std::string out = path + ": ";
    // These verdicts have a reason instead of findings, so the line ends here and the report is
    // not consulted.
    if (check.verdict == CheckVerdict::kNotChecked || check.verdict == CheckVerdict::kNotTiff)
        return out + check.reason + "\n";
    if (check.verdict == CheckVerdict::kWellFormed) return out + "well-formed\n";
    const CheckReport& report = check.report;
    const bool interrupted = check.verdict == CheckVerdict::kInterrupted;
    // An interrupted check still prints what it found, marked at both ends of the line: "a.tif:
    // interrupted (not a full check): 1 error, 2 warnings so far".
    if (interrupted) out += "interrupted (not a full check): ";
    // The totals come from the report's own counters, not from the number of finding lines printed
    // below.
    out += countOf(report.count(Severity::kError), "error") + ", " +
           countOf(report.count(Severity::kWarning), "warning") + (interrupted ? " so far\n" : "\n");
    for (const Finding& finding : report.findings) {
        const CodeInfo& info = codeInfo(finding.code);
        // The severity is padded to seven columns, so "error" gets two extra spaces and the code
        // names line up with those after "warning".
        out += fmt::format("  {:<7}  {}  {}: {}{}\n", severityName(info.severity), info.name, whereText(finding.where, WhereDigits::kPlain),
                           finding.message, finding.fixable ? " (fixable: taglens fix repairs it)" : "");
    }
    // Walks the codes by number, so these lines follow the order of the enum, not that of the
    // findings. The cast relies on the codes running from 0 to kCheckCodeCount - 1 without gaps.
    for (std::size_t code = 0; code < kCheckCodeCount; ++code) {
        std::size_t more = report.notListed(static_cast<CheckCode>(code));
        if (more > 0) out += fmt::format("  ... and {} more {}\n", more, codeInfo(static_cast<CheckCode>(code)).name);
    }
    return out;
}

// Unlike checkText, this builds an object for every verdict, a failed one included, with the same
// keys each time. The ordered type keeps the keys in the order they are written here.
nlohmann::ordered_json checkJson(const std::string& path, const FileCheck& check) {
    using json = nlohmann::ordered_json;
    // Tests whether a value is present, not whether it is zero: offset 0 is written as 0, and only
    // an absent one becomes null.
    auto optional = [](const auto& value) { return value ? json(*value) : json(nullptr); };
    const CheckReport& report = check.report;
    json findings = json::array();
    for (const Finding& finding : report.findings) {
        const CodeInfo& info = codeInfo(finding.code);
        // A tag number is named within the tag space of its IFD's path, so the path has to go
        // along with the number. An empty name, whether from no tag or no known name, becomes null
        // below.
        std::string_view name = finding.where.tag
                                    ? tagName(*finding.where.tag, tiff::tagSpaceOfPath(finding.where.ifd))
                                    : std::string_view();
        findings.push_back(json{{"code", info.name},
                                {"severity", severityName(info.severity)},
                                {"ifd", finding.where.ifd.empty() ? json(nullptr) : json(finding.where.ifd)},
                                {"tag", optional(finding.where.tag)},
                                {"tagName", name.empty() ? json(nullptr) : json(name)},
                                {"offset", optional(finding.where.offset)},
                                {"length", optional(finding.where.length)},
                                {"message", finding.message},
                                {"fixable", finding.fixable}});
    }
    // Starts as an explicit object, so that a report with nothing left out gives {} and not null.
    json notListed = json::object();
    for (std::size_t code = 0; code < kCheckCodeCount; ++code)
        if (std::size_t more = report.notListed(static_cast<CheckCode>(code)); more > 0)
            notListed[std::string(codeInfo(static_cast<CheckCode>(code)).name)] = more;
    json object = fileJson(path);
    // The file's own keys come first because they are already in the object; update adds the rest
    // after them.
    object.update(json{{"verdict", verdictName(check.verdict)},
                       {"reason", check.reason.empty() ? json(nullptr) : json(check.reason)},
                       {"errors", report.count(Severity::kError)},
                       {"warnings", report.count(Severity::kWarning)},
                       {"fixable", anyFixable(report)},
                       {"findings", findings},
                       {"notListed", notListed}});
    return object;
}

}  // namespace tool
