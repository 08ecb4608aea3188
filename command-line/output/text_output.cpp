// Text output. Column widths are measured per IFD, so each table lines up
// whatever its numbers; value texts pass through appendPrintable so that no
// byte from a file reaches the terminal as a control character, and file
// names are escaped when the output is a terminal (batch/file_names.h).
#include "output/text_output.h"

#include "output/outcome_words.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "batch/file_names.h"
#include "output/display_text.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kTableIndent = "    ";
constexpr std::string_view kColumnGap = "  ";

// The order here is the column order. The first five also give ColumnWidths its starting sizes;
// the value column comes last and needs no width. A new column has to be added to ColumnWidths,
// measureColumns, appendHeading and appendRow together.
constexpr std::string_view kHeading[] = {"tag", "name", "type", "count", "offset", "value"};

// Zero becomes words and one takes the singular: 0 gives "no entries", 1 "1 entry", 2 "2 entries".
void appendPhrase(std::string& out, std::size_t count) {
    if (count == 0) {
        out += "no entries";
        return;
    }
    appendDecimal(out, count);
    out += count == 1 ? " entry" : " entries";
}

void padTo(std::string& out, std::size_t width, std::size_t used) {
    // Both are unsigned, so without the test a text wider than its column would wrap the
    // subtraction to a huge count. Such a text gets no padding and pushes the rest of its row
    // right.
    if (used < width) out.append(width - used, ' ');
}

// A right-aligned number; `blankZero` leaves the column empty for 0.
void appendRight(std::string& out, std::uint64_t number, std::size_t width, bool blankZero = false) {
    if (blankZero && number == 0) {
        // The blank still fills the whole width, so the columns after it keep their place.
        out.append(width, ' ');
        return;
    }
    padTo(out, width, decimalWidth(number));
    appendDecimal(out, number);
}

// Left-aligned text, and right-aligned text.
void appendLeft(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    padTo(out, width, text.size());
}

void appendRightText(std::string& out, std::string_view text, std::size_t width) {
    padTo(out, width, text.size());
    out += text;
}

// A row's line ends without the spaces its empty last columns leave, and
// without any its value text ends in.
void endLine(std::string& out, std::size_t lineStart) {
    // The search runs over the whole buffer, so for a line of spaces alone it finds a character of
    // an earlier line, or npos when there is none. Both cases cut back to `lineStart` and leave
    // the earlier text whole.
    std::size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos || end < lineStart ? lineStart : end + 1);
    out += '\n';
}

using RowNames = ListingTextWriter::RowNames;

// Each width starts at its heading's size, so a column is never narrower than its heading;
// measureColumns only widens it.
struct ColumnWidths {
    std::size_t tag = kHeading[0].size();
    std::size_t name = kHeading[1].size();
    std::size_t type = kHeading[2].size();
    std::size_t count = kHeading[3].size();
    std::size_t offset = kHeading[4].size();
    // Where the value starts, and its continuation lines.
    std::size_t value() const {
        // With headings alone this is 4 for the indent, 3 + 4 + 4 + 5 + 6 for the columns and 5
        // gaps of 2, so values start after 36 characters. It must add up what appendRow writes
        // before the value, or continuation lines would not sit under it.
        return kTableIndent.size() + tag + name + type + count + offset + (std::size(kHeading) - 1) * kColumnGap.size();
    }
};

// `names[i]` belongs to `entries[i]`, so `names` needs at least as many elements as `entries`.
ColumnWidths measureColumns(const std::vector<Entry>& entries, const std::vector<RowNames>& names) {
    ColumnWidths widths;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        widths.tag = std::max(widths.tag, decimalWidth(entry.tag));
        widths.name = std::max(widths.name, names[i].name.size());
        // A type without a name is measured by its number, as that is what appendRow shows.
        widths.type = std::max(widths.type, names[i].type.empty() ? decimalWidth(entry.type) : names[i].type.size());
        widths.count = std::max(widths.count, decimalWidth(entry.count));
        if (entry.dataOffset != 0) widths.offset = std::max(widths.offset, decimalWidth(entry.dataOffset));
    }
    return widths;
}

// Alignment and gaps follow appendRow column by column: numbers to the right, names to the left.
void appendHeading(std::string& out, const ColumnWidths& widths) {
    std::size_t lineStart = out.size();
    out += kTableIndent;
    appendRightText(out, kHeading[0], widths.tag);
    out += kColumnGap;
    appendLeft(out, kHeading[1], widths.name);
    out += kColumnGap;
    appendLeft(out, kHeading[2], widths.type);
    out += kColumnGap;
    appendRightText(out, kHeading[3], widths.count);
    out += kColumnGap;
    appendRightText(out, kHeading[4], widths.offset);
    out += kColumnGap;
    out += kHeading[5];
    endLine(out, lineStart);
}

// An entry's row, and a line under its value column for each further line
// of its value text.
void appendRow(std::string& out, const ColumnWidths& widths, const Entry& entry, const RowNames& names,
               std::string& room) {
    std::size_t lineStart = out.size();
    out += kTableIndent;
    appendRight(out, entry.tag, widths.tag);
    out += kColumnGap;
    appendLeft(out, names.name, widths.name);
    out += kColumnGap;
    if (names.type.empty()) {
        // The number's width is taken from what was just appended, and the padding follows it, so
        // it is left-aligned like the type names around it.
        std::size_t typeStart = out.size();
        appendDecimal(out, entry.type);
        padTo(out, widths.type, out.size() - typeStart);
    } else {
        appendLeft(out, names.type, widths.type);
    }
    out += kColumnGap;
    appendRight(out, entry.count, widths.count);
    out += kColumnGap;
    appendRight(out, entry.dataOffset, widths.offset, true);
    out += kColumnGap;
    const TextReading reading = entryReading(entry);
    std::string_view rest = entry.text;
    // Bytes that are text read as text, on one line.
    const std::string asText = byteTextLine(entry);
    if (!asText.empty()) {
        // This one line replaces the entry's own value text; the row ends here, without a meaning
        // or continuation lines.
        appendPrintable(out, asText, TextReading::kUtf8);
        endLine(out, lineStart);
        return;
    }
    if (!rest.empty()) appendPrintable(out, nextTextLine(rest, reading, room), reading);
    // The meaning closes the first line, so it stands before the continuation lines of a longer
    // value, and alone in the column when the value text is empty.
    out += names.meaning;
    endLine(out, lineStart);
    // Each nextTextLine call takes a line off the front of `rest`; the loop ends when nothing is
    // left.
    while (!rest.empty()) {
        out.append(widths.value(), ' ');
        appendPrintable(out, nextTextLine(rest, reading, room), reading);
        out += '\n';
    }
}

}  // namespace

// The path and the output are kept as references, so both strings must outlive the writer. A
// temporary passed as `path` would dangle.
ListingTextWriter::ListingTextWriter(const std::string& path, bool escapeNames, std::string& out)
    : path_(path), escapeNames_(escapeNames), out_(out) {}

void ListingTextWriter::header(const Header& header) {
    appendName(out_, path_, escapeNames_);
    out_ += '\n';
    out_ += kIndent;
    out_ += "header  ";
    appendPrintable(out_, header.byteOrder);
    if (header.layout.bigTiff) out_ += ", BigTIFF";
    out_ += ", version ";
    appendSignedDecimal(out_, header.version);
    out_ += ", first IFD at offset ";
    appendDecimal(out_, header.firstIfdOffset);
    // Offset 0 is no IFD: the count the library read at offset 0 is the
    // header's own bytes, not an IFD's.
    if (header.firstIfdOffset == 0) {
        out_ += " (no IFD)\n";
        return;
    }
    out_ += ", ";
    appendPhrase(out_, header.firstIfdEntryCount);
    out_ += '\n';
}

void ListingTextWriter::ifd(const Ifd& ifd) {
    // Only top-level IFDs are counted, which is enough for finish to tell whether there was one.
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
    // An IFD without entries gets no column headings, just its "no entries" line.
    if (!ifd.entries.empty()) table(ifd.entries, tiff::TagSpace::kTiff);
    std::string path = "IFD ";
    appendSignedDecimal(path, ifd.number);
    for (const Ifd& sub : ifd.subIfds) subIfd(sub, path);
}

// "  IFD 1 / EXIF  offset 1394, 31 entries" and its table, or for an IFD
// listed already "  IFD 1 / EXIF  offset 8, listed as IFD 1".
void ListingTextWriter::subIfd(const Ifd& sub, const std::string& parentPath) {
    const std::string path = parentPath + " / " + sub.name;
    out_ += kIndent;
    out_ += path;
    out_ += "  offset ";
    appendDecimal(out_, sub.offset.value_or(0));
    out_ += ", ";
    // Returning here also skips the inner IFDs, so an IFD reached a second time is named but not
    // written out again.
    if (!sub.listedAs.empty()) {
        out_ += "listed as ";
        out_ += sub.listedAs;
        out_ += '\n';
        return;
    }
    appendPhrase(out_, sub.entries.size());
    out_ += '\n';
    // The tag that points to the sub-IFD selects the names its tags are looked up under; top-level
    // IFDs use the TIFF ones.
    if (!sub.entries.empty()) table(sub.entries, tiff::tagSpaceUnder(sub.pointerTag));
    for (const Ifd& inner : sub.subIfds) subIfd(inner, path);
}

void ListingTextWriter::finish(std::optional<std::uint64_t> truncatedAfter, std::string_view bound) {
    // A listing cut before its first IFD gets both this line and the cut ending.
    if (ifds_ == 0) {
        out_ += kIndent;
        out_ += "no IFDs\n";
    }
    if (truncatedAfter) out_ += cutEnding(*truncatedAfter, bound);
}

// With no entries listed this reads "  stopped after no entries (--max-entries)".
std::string ListingTextWriter::cutEnding(std::uint64_t listedEntries, std::string_view why) {
    std::string line(kIndent);
    line += "stopped after ";
    appendPhrase(line, listedEntries);
    line += " (";
    line += why;
    line += ")\n";
    return line;
}

void ListingTextWriter::table(const std::vector<Entry>& entries, tiff::TagSpace space) {
    // Two passes are needed, as the first row cannot be written until every entry has been
    // measured. The names are looked up once and serve both. Clearing keeps the vector's capacity
    // for the next IFD.
    names_.clear();
    for (const Entry& entry : entries)
        names_.push_back({tagName(entry.tag, space), typeName(entry.type), meaningSuffix(valueMeanings(entry, space))});
    const ColumnWidths widths = measureColumns(entries, names_);
    appendHeading(out_, widths);
    for (std::size_t i = 0; i < entries.size(); ++i) appendRow(out_, widths, entries[i], names_[i], line_);
}

std::string resolutionUnitSuffix(const std::optional<std::uint32_t>& unit) {
    // Without ResolutionUnit, TIFF's default is the inch.
    switch (unit.value_or(tiff::kResolutionUnitInch)) {
        case tiff::kResolutionUnitNone: return "";
        case tiff::kResolutionUnitInch: return " dpi";
        case tiff::kResolutionUnitCentimetre: return " dpcm";
        // `unit` holds a value here, because a missing one became the inch above. A stored 7 gives
        // " (ResolutionUnit 7)".
        default: return fmt::format(" (ResolutionUnit {})", *unit);
    }
}

std::string resolutionText(std::uint32_t libraryValue, const StoredResolution& stored,
                           const std::optional<std::uint32_t>& unit) {
    // The stored unit is shown only with the stored value. When the library reports another
    // number, that number stands alone: stored 72/1 without a unit gives "72/1 dpi" if the library
    // says 72, but "96" if it says 96.
    if (!stored.found || stored.value != libraryValue) return std::to_string(libraryValue);
    // The fraction is written undivided, so its exact terms show and a denominator of 0 causes no
    // division.
    std::string text = stored.rational ? fmt::format("{}/{}", (*stored.rational)[0], (*stored.rational)[1])
                                       : std::to_string(stored.value);
    return text + resolutionUnitSuffix(unit);
}

std::string sizeText(const std::string& path, const ImageSize& size, bool escapeNames) {
    return fmt::format("{}: width {}, height {}, x resolution {}, y resolution {}\n", displayName(path, escapeNames),
                       size.width, size.height, resolutionText(size.xResolution, size.stored.x, size.stored.unit),
                       resolutionText(size.yResolution, size.stored.y, size.stored.unit));
}

std::string fixText(const FixReport& report, bool dryRun) {
    switch (report.outcome) {
        case Outcome::kRepaired:
            // A dry run from 10 to 200 reads "StripByteCounts 10 -> 200 (dry run: the file is
            // unchanged)". A missing count is shown as 0. The data-short note comes before the
            // dry-run note when both apply.
            return fmt::format("StripByteCounts {} -> {}{}{}", report.before.value_or(0), report.after.value_or(0),
                               report.stripBytesNeeded
                                   ? fmt::format(", still fewer bytes than its rows need ({}: data-short)",
                                                 *report.stripBytesNeeded)
                                   : "",
                               dryRun ? " (dry run: the file is unchanged)" : "");
        case Outcome::kNothingToRepair: return "nothing to repair (" + report.reason + ")";
        case Outcome::kSkipped:
            // A file no TIFF, or one the tool does not read, says so as every command does.
            return fixOutcome(report) == FileOutcome::kSkipped ? "skipped: " + report.reason : report.reason;
        // The remaining outcomes, failures among them, show their reason unchanged.
        default: return report.reason;
    }
}

}  // namespace tool
