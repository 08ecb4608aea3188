// Text output. Column widths are measured per IFD, so each table lines up
// whatever its numbers; value texts pass through printable() so that no
// byte from a file reaches the terminal as a control character.
#include "text_output.h"

#include <fmt/core.h>

#include <algorithm>

#include "display_text.h"
#include "tiff_names.h"

namespace tool {
namespace {

constexpr std::string_view kIndent = "  ";
constexpr std::string_view kTableIndent = "    ";
constexpr std::string_view kColumnGap = "  ";

// One table row before it is laid out.
struct Row {
    std::string tag, name, type, count, offset;
    // Views into the text of the entry, not copies, so the entries have to outlive the rows, as
    // they do in tableText.
    std::vector<std::string_view> valueLines;
};

// An unknown type falls back to its number, while an unknown tag leaves the name cell blank, as
// its number already has a column. A data offset of 0 is shown as blank too.
Row rowOf(const Entry& entry) {
    std::string_view type = typeName(entry.type);
    return Row{std::to_string(entry.tag),
               std::string(tagName(entry.tag)),
               type.empty() ? std::to_string(entry.type) : std::string(type),
               std::to_string(entry.count),
               entry.dataOffset != 0 ? std::to_string(entry.dataOffset) : "",
               textLines(entry.text)};
}

// Gives "no entries", "1 entry" or "2 entries".
std::string entriesPhrase(std::size_t count) {
    if (count == 0) return "no entries";
    return fmt::format("{} {}", count, count == 1 ? "entry" : "entries");
}

// For "ab  " the last other character is at 1, so the erase starts at 2. A line of spaces only
// gives npos, and npos + 1 wraps to 0, which empties the line.
void trimTrailingSpaces(std::string& line) { line.erase(line.find_last_not_of(' ') + 1); }

std::string tableText(const std::vector<Entry>& entries) {
    Row heading{"tag", "name", "type", "count", "offset", {}};
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const Entry& entry : entries) rows.push_back(rowOf(entry));

    // The widths start from the headings, so a column is never narrower than its title.
    std::size_t tagWidth = heading.tag.size(), nameWidth = heading.name.size(),
                typeWidth = heading.type.size(), countWidth = heading.count.size(),
                offsetWidth = heading.offset.size();
    for (const Row& row : rows) {
        tagWidth = std::max(tagWidth, row.tag.size());
        nameWidth = std::max(nameWidth, row.name.size());
        typeWidth = std::max(typeWidth, row.type.size());
        countWidth = std::max(countWidth, row.count.size());
        offsetWidth = std::max(offsetWidth, row.offset.size());
    }
    // The column where values begin, which must match the layout in layOut: the indent, five cells
    // and a gap after each. With cells no wider than their headings that is 4 + (3 + 4 + 4 + 5 +
    // 6) + 5 * 2 = 36.
    std::size_t valueColumn = kTableIndent.size() + tagWidth + nameWidth + typeWidth + countWidth +
                              offsetWidth + 5 * kColumnGap.size();
    std::string continuation(valueColumn, ' ');

    // The value line is passed apart from the row, so the heading can put "value" there and each
    // row its first line only.
    auto layOut = [&](const Row& row, std::string_view firstValueLine) {
        // Each "{:>{}}" takes two arguments, the cell and then its width. Numbers are aligned
        // right, names left.
        std::string line = fmt::format("{}{:>{}}{}{:<{}}{}{:<{}}{}{:>{}}{}{:>{}}{}{}", kTableIndent, row.tag,
                                       tagWidth, kColumnGap, row.name, nameWidth, kColumnGap, row.type,
                                       typeWidth, kColumnGap, row.count, countWidth, kColumnGap, row.offset,
                                       offsetWidth, kColumnGap, firstValueLine);
        // A row with an empty value would otherwise end in the padding and gap before it.
        trimTrailingSpaces(line);
        return line + "\n";
    };

    std::string text = layOut(heading, "value");
    for (const Row& row : rows) {
        // An entry may have no value lines, so front() is called only after the check. The
        // temporary string lives until layOut returns, which keeps its view valid.
        text += layOut(row, row.valueLines.empty() ? std::string() : printable(row.valueLines.front()));
        for (std::size_t i = 1; i < row.valueLines.size(); ++i)
            text += continuation + printable(row.valueLines[i]) + "\n";
    }
    return text;
}

}  // namespace

std::string listingText(const std::string& path, const Listing& listing) {
    const Header& header = listing.header;
    std::string text = path + "\n";
    // The entry count here is the one in the header record, while the IFD lines below count the
    // entries that were read.
    text += fmt::format("{}header  {}, version {}, first IFD at offset {}, {}\n", kIndent,
                        printable(header.byteOrder), header.version, header.firstIfdOffset,
                        entriesPhrase(header.firstIfdEntryCount));
    if (listing.ifds.empty()) text += fmt::format("{}no IFDs\n", kIndent);
    for (const Ifd& ifd : listing.ifds) {
        // Without an offset the phrase is dropped whole: "IFD 2  no entries" as against "IFD 1
        // offset 8, 12 entries".
        std::string where = ifd.offset ? fmt::format("offset {}, ", *ifd.offset) : "";
        text +=
            fmt::format("{}IFD {}  {}{}\n", kIndent, ifd.number, where, entriesPhrase(ifd.entries.size()));
        // tableText would print its heading even for no rows, so an IFD without entries is skipped
        // here.
        if (!ifd.entries.empty()) text += tableText(ifd.entries);
    }
    return text;
}

std::string sizeText(const std::string& path, const ImageSize& size) {
    return fmt::format("{}: width {}, height {}, x resolution {}, y resolution {}\n", path, size.width,
                       size.height, size.xResolution, size.yResolution);
}

}  // namespace tool
