// Text output. Column widths are measured per IFD, so each table lines up
// whatever its numbers; value texts pass through appendPrintable so that no
// byte from a file reaches the terminal as a control character.
#include "output/text_output.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>

#include "output/display_text.h"
#include "reading/tiff_names.h"

namespace tool {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kTableIndent = "    ";
constexpr std::string_view kColumnGap = "  ";

constexpr std::string_view kHeading[] = {"tag", "name", "type", "count", "offset", "value"};

void appendPhrase(std::string& out, std::size_t count) {
    if (count == 0) {
        out += "no entries";
        return;
    }
    appendDecimal(out, count);
    out += count == 1 ? " entry" : " entries";
}

void padTo(std::string& out, std::size_t width, std::size_t used) {
    if (used < width) out.append(width - used, ' ');
}

// A right-aligned number; `blankZero` leaves the column empty for 0.
void appendRight(std::string& out, std::uint64_t number, std::size_t width, bool blankZero = false) {
    if (blankZero && number == 0) {
        out.append(width, ' ');
        return;
    }
    padTo(out, width, decimalWidth(number));
    appendDecimal(out, number);
}

void appendLeft(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    padTo(out, width, text.size());
}

// A row's line ends without the spaces its empty last columns leave, and
// without any its value text ends in.
void endLine(std::string& out, std::size_t lineStart) {
    std::size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos || end < lineStart ? lineStart : end + 1);
    out += '\n';
}

}  // namespace

ListingTextWriter::ListingTextWriter(const std::string& path, std::string& out) : path_(path), out_(out) {}

void ListingTextWriter::header(const Header& header) {
    out_ += path_;
    out_ += '\n';
    out_ += kIndent;
    out_ += "header  ";
    appendPrintable(out_, header.byteOrder);
    out_ += ", version ";
    appendSignedDecimal(out_, header.version);
    out_ += ", first IFD at offset ";
    appendDecimal(out_, header.firstIfdOffset);
    out_ += ", ";
    appendPhrase(out_, header.firstIfdEntryCount);
    out_ += '\n';
}

void ListingTextWriter::ifd(const Ifd& ifd) {
    ++ifds_;
    out_ += kIndent;
    out_ += "IFD ";
    appendSignedDecimal(out_, ifd.number);
    out_ += "  ";
    if (ifd.offset) {
        out_ += "offset ";
        appendDecimal(out_, *ifd.offset);
        out_ += ", ";
    }
    appendPhrase(out_, ifd.entries.size());
    out_ += '\n';
    if (!ifd.entries.empty()) table(ifd.entries);
}

void ListingTextWriter::finish() {
    if (ifds_ == 0) {
        out_ += kIndent;
        out_ += "no IFDs\n";
    }
}

void ListingTextWriter::table(const std::vector<Entry>& entries) {
    std::size_t tagWidth = kHeading[0].size(), nameWidth = kHeading[1].size(), typeWidth = kHeading[2].size(),
                countWidth = kHeading[3].size(), offsetWidth = kHeading[4].size();
    names_.clear();
    for (const Entry& entry : entries) {
        RowNames names{tagName(entry.tag), typeName(entry.type)};
        names_.push_back(names);
        tagWidth = std::max(tagWidth, decimalWidth(entry.tag));
        nameWidth = std::max(nameWidth, names.name.size());
        typeWidth = std::max(typeWidth, names.type.empty() ? decimalWidth(entry.type) : names.type.size());
        countWidth = std::max(countWidth, decimalWidth(entry.count));
        if (entry.dataOffset != 0) offsetWidth = std::max(offsetWidth, decimalWidth(entry.dataOffset));
    }
    const std::size_t valueColumn = kTableIndent.size() + tagWidth + nameWidth + typeWidth + countWidth +
                                    offsetWidth + 5 * kColumnGap.size();

    std::size_t lineStart = out_.size();
    out_ += kTableIndent;
    padTo(out_, tagWidth, kHeading[0].size());
    out_ += kHeading[0];
    out_ += kColumnGap;
    appendLeft(out_, kHeading[1], nameWidth);
    out_ += kColumnGap;
    appendLeft(out_, kHeading[2], typeWidth);
    out_ += kColumnGap;
    padTo(out_, countWidth, kHeading[3].size());
    out_ += kHeading[3];
    out_ += kColumnGap;
    padTo(out_, offsetWidth, kHeading[4].size());
    out_ += kHeading[4];
    out_ += kColumnGap;
    out_ += kHeading[5];
    endLine(out_, lineStart);

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const RowNames& names = names_[i];
        lineStart = out_.size();
        out_ += kTableIndent;
        appendRight(out_, entry.tag, tagWidth);
        out_ += kColumnGap;
        appendLeft(out_, names.name, nameWidth);
        out_ += kColumnGap;
        if (names.type.empty()) {
            std::size_t typeStart = out_.size();
            appendDecimal(out_, entry.type);
            padTo(out_, typeWidth, out_.size() - typeStart);
        } else {
            appendLeft(out_, names.type, typeWidth);
        }
        out_ += kColumnGap;
        appendRight(out_, entry.count, countWidth);
        out_ += kColumnGap;
        appendRight(out_, entry.dataOffset, offsetWidth, true);
        out_ += kColumnGap;
        std::string_view rest = entry.text;
        if (!rest.empty()) appendPrintable(out_, nextTextLine(rest));
        endLine(out_, lineStart);
        while (!rest.empty()) {
            out_.append(valueColumn, ' ');
            appendPrintable(out_, nextTextLine(rest));
            out_ += '\n';
        }
    }
}

std::string sizeText(const std::string& path, const ImageSize& size) {
    return fmt::format("{}: width {}, height {}, x resolution {}, y resolution {}\n", path, size.width,
                       size.height, size.xResolution, size.yResolution);
}

std::string fixText(const FixReport& report, bool dryRun) {
    switch (report.outcome) {
        case Outcome::kRepaired:
            return fmt::format("StripByteCounts {} -> {}{}", report.before.value_or(0), report.after.value_or(0),
                               dryRun ? " (dry run: the file is unchanged)" : "");
        case Outcome::kNothingToRepair: return "nothing to repair (" + report.reason + ")";
        case Outcome::kSkipped: return "skipped: " + report.reason;
        default: return report.reason;
    }
}

}  // namespace tool
