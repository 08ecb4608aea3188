// Rows of CSV, written straight into text.
#include "output/csv_output.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "batch/file_names.h"
#include "output/check_output.h"
#include "output/display_text.h"
#include "output/json_output.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

// A name as JSON's "file" gives it: its invalid bytes as U+FFFD.
std::string readableName(std::string_view name) {
    std::string out;
    while (!name.empty()) {
        // A length of 0 marks a byte that starts no valid character. Just that byte is replaced
        // and skipped, so each bad byte gives its own U+FFFD and reading resumes at the next one.
        std::size_t length = utf8CharacterLength(name);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            length = 1;
        } else {
            out.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return out;
}

// Starts a row, which is why its first cell takes no comma. Replacing bytes loses what they were,
// so a name that is not UTF-8 also goes into fileBytes as base64; for a valid name that cell stays
// empty.
void appendFileCells(std::string& out, const std::string& path) {
    bool valid = isValidUtf8(path);
    appendCsvCell(out, valid ? path : readableName(path), true);
    appendCsvCell(out, valid ? std::string() : base64(path));
}

std::string number(std::uint64_t value) {
    std::string out;
    appendDecimal(out, value);
    return out;
}

// An absent number is an empty cell, so it stays distinct from a stored 0.
std::string optionalNumber(const std::optional<std::uint64_t>& value) { return value ? number(*value) : ""; }

// The cells between fileBytes and error of a row that stands for no entry.
constexpr int kEntryCells = 13;

using json = nlohmann::ordered_json;

std::string utf8Text(std::string_view bytes, TextReading reading) {
    std::string out;
    appendAsUtf8(out, bytes, reading);
    return out;
}

// The controls a cell may not hold as they are and JSON leaves as they are
// (DEL, C1, the bidirectional controls: only ever inside its strings) as
// JSON's \uXXXX, so that the cell still reads as JSON and appendCsvCell
// finds nothing in it to escape.
std::string withoutControls(std::string json) {
    // DEL is 0x7F and the other controls sought here are multi-byte in UTF-8, so text wholly below
    // 0x7F can go back unchanged. The C0 controls were already escaped when the JSON was dumped.
    if (std::none_of(json.begin(), json.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x7F; }))
        return json;
    std::string out;
    out.reserve(json.size());
    for (std::string_view rest = json; !rest.empty();) {
        const std::size_t length = std::max<std::size_t>(utf8CharacterLength(rest), 1);
        const std::string_view character = rest.substr(0, length);
        rest.remove_prefix(length);
        if (!isControlCharacter(character)) {
            out.append(character);
            continue;
        }
        std::uint32_t codePoint = static_cast<unsigned char>(character[0]);
        if (length > 1) codePoint &= 0x7F >> length;  // the lead byte's own bits
        for (std::size_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (static_cast<unsigned char>(character[i]) & 0x3F);
        out += fmt::format("\\u{:04x}", codePoint);
    }
    return out;
}

// An entry's values as JSON's "values" gives them, compact.
std::string valuesCell(const EntryValues& values, TextReading reading) {
    using Kind = EntryValues::Kind;
    if (values.kind == Kind::kNone) return "null";
    if (values.kind == Kind::kBlob)
        return json{{"length", values.length}, {"head", base64(values.blobHead)}}.dump();
    json array = json::array();
    for (std::int64_t integer : values.integers) array.push_back(integer);
    for (const auto& rational : values.rationals) array.push_back(json::array({rational[0], rational[1]}));
    // JSON has no NaN or infinity; null keeps the place, so later values do not shift.
    for (double real : values.reals) array.push_back(std::isfinite(real) ? json(real) : json(nullptr));
    for (const std::string& string : values.strings) array.push_back(utf8Text(string, reading));
    // Compact, with characters outside ASCII left readable. The replace handler turns invalid
    // UTF-8 into U+FFFD where the default would throw.
    return withoutControls(array.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string meaningCell(const std::vector<std::string>& meanings) {
    if (meanings.empty()) return "";
    json array = json::array();
    // A value without a meaning becomes null, so the array lines up with the values: an empty text
    // followed by "RGB" gives [null,"RGB"].
    for (const std::string& meaning : meanings) array.push_back(meaning.empty() ? json(nullptr) : json(meaning));
    return array.dump();
}

}  // namespace

// The column order is repeated by hand in ListingCsvWriter::rows, and kEntryCells counts the 13
// columns from ifd to meaning. A column added here has to be added in both; the other headers are
// tied to their functions in the same way.
const char* const kListCsvHeader =
    "file,fileBytes,ifd,tag,name,type,typeName,count,libraryCount,offset,text,textEncoding,values,truncated,meaning,"
    "error\n";
const char* const kSizeCsvHeader =
    "file,fileBytes,width,height,xResolution,yResolution,xResolutionRational,yResolutionRational,resolutionUnit,"
    "error\n";
const char* const kFixCsvHeader =
    "file,fileBytes,outcome,reason,oldStripByteCounts,newStripByteCounts,dryRun,stripBytesNeeded\n";
const char* const kCheckCsvHeader = "file,fileBytes,verdict,reason,errors,warnings,fixable,codes\n";

// Shared by all cells and read without a lock, so it is to be set before any row is written; a
// change midway would mix guarded and unguarded cells in one output.
bool guardFormulas = true;

void keepCsvFormulas(bool keep) { guardFormulas = !keep; }

void appendCsvCell(std::string& out, std::string_view cell, bool first) {
    if (!first) out += ',';
    // Spreadsheets take a cell that starts with one of these as a formula; an apostrophe in front
    // makes it text. Only the first byte counts, so the array [-1] in a values cell is left alone.
    const bool formula = guardFormulas && !cell.empty() && std::string_view("=+-@\t\r").find(cell[0]) != std::string_view::npos;
    // Most cells hold none of it: no quote, no separator, no byte that
    // could start a control character (C0, DEL, C1 after 0xC2, the
    // bidirectional controls after 0xE2).
    bool plain = !formula;
    // The test errs on the side of caution: a degree sign (C2 B0) leaves the fast path only to
    // come out unchanged below.
    for (std::size_t i = 0; i < cell.size() && plain; ++i) {
        auto byte = static_cast<unsigned char>(cell[i]);
        plain = byte >= 0x20 && byte != 0x7F && byte != 0xC2 && byte != 0xE2 && byte != ',' && byte != '"';
    }
    if (plain) {
        out += cell;
        return;
    }
    std::string safe = formula ? "'" : "";
    safe.reserve(cell.size() + 1);
    for (std::string_view rest = cell; !rest.empty();) {
        std::size_t length = std::max<std::size_t>(utf8CharacterLength(rest), 1);
        std::string_view character = rest.substr(0, length);
        // A line break stays as it is, since the quotes below can carry it; other controls are
        // written as visible escapes.
        if (character != "\n" && isControlCharacter(character))
            appendName(safe, character, true);
        else
            safe.append(character);
        rest.remove_prefix(length);
    }
    // Decided on the escaped text, the apostrophe included: =A1 becomes '=A1 without quotes, while
    // =SUM(1,2) holds a comma and becomes "'=SUM(1,2)".
    if (safe.find_first_of(",\"\n") == std::string::npos) {
        out += safe;
        return;
    }
    out += '"';
    for (char c : safe) {
        // A quote inside a quoted cell is doubled, so a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string sizeCsv(const std::string& path, const SizeResult& result) {
    std::string out;
    appendFileCells(out, path);
    const ImageSize& size = result.size;
    // A failed result leaves these cells empty instead of writing zeros, and the row keeps its
    // full number of columns.
    for (std::uint32_t value : {size.width, size.height, size.xResolution, size.yResolution})
        appendCsvCell(out, result.ok() ? number(value) : "");
    for (const StoredResolution* stored : {&size.stored.x, &size.stored.y})
        appendCsvCell(out, stored->rational ? number((*stored->rational)[0]) + "/" + number((*stored->rational)[1]) : "");
    nlohmann::ordered_json unit = resolutionUnitJson(size.stored.unit);
    // A string is taken out of the JSON before it is written, since dump would put its own quotes
    // around it; any other value but null is dumped as JSON.
    appendCsvCell(out, unit.is_null() ? "" : unit.is_string() ? unit.get<std::string>() : unit.dump());
    appendCsvCell(out, result.error);
    out += '\n';
    return out;
}

std::string fixCsv(const std::string& path, const FixReport& report, bool dryRun) {
    std::string out;
    appendFileCells(out, path);
    appendCsvCell(out, outcomeName(report));
    appendCsvCell(out, report.reason);
    appendCsvCell(out, optionalNumber(report.before));
    appendCsvCell(out, optionalNumber(report.after));
    appendCsvCell(out, dryRun ? "true" : "false");
    appendCsvCell(out, optionalNumber(report.stripBytesNeeded));
    out += '\n';
    return out;
}

std::string checkCsv(const std::string& path, const FileCheck& check) {
    const CheckReport& report = check.report;
    bool fixable = false;
    std::string codes;
    for (const Finding& finding : report.findings) {
        fixable = fixable || finding.fixable;
        std::string_view code = codeInfo(finding.code).name;
        bool seen = false;
        // Compares whole names between the spaces. A plain substring search would take a code as
        // seen when it is only part of a longer one. Each code thus appears once, in the order of
        // its first finding.
        for (std::string_view rest = codes; !rest.empty() && !seen;) {
            std::size_t end = rest.find(' ');
            seen = rest.substr(0, end) == code;
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        if (seen) continue;
        if (!codes.empty()) codes += ' ';
        codes += code;
    }
    std::string out;
    appendFileCells(out, path);
    appendCsvCell(out, verdictName(check.verdict));
    appendCsvCell(out, check.reason);
    appendCsvCell(out, number(report.count(Severity::kError)));
    appendCsvCell(out, number(report.count(Severity::kWarning)));
    appendCsvCell(out, fixable ? "true" : "false");
    appendCsvCell(out, codes);
    out += '\n';
    return out;
}

// The two file cells are built once here and copied to the front of each row. Rows are appended to
// the caller's text, which has to outlive the writer.
ListingCsvWriter::ListingCsvWriter(const std::string& path, std::string& out) : out_(out) {
    appendFileCells(file_, path);
}

std::string listErrorCsv(const std::string& path, const std::string& error) {
    std::string out;
    appendFileCells(out, path);
    // Thirteen commas leave the entry cells empty; the comma that opens the error cell comes from
    // appendCsvCell.
    out.append(kEntryCells, ',');
    appendCsvCell(out, error);
    out += '\n';
    return out;
}

void ListingCsvWriter::header(const Header&) {}

void ListingCsvWriter::finish() {
    // Depends on rows_ having counted every entry, so it must be called after the last IFD.
    if (rows_ > 0) return;
    // A file without entries still has its row.
    out_ += file_;
    // One comma more than in listErrorCsv, because the error cell is empty too and no
    // appendCsvCell call adds its comma.
    out_.append(kEntryCells + 1, ',');
    out_ += '\n';
}

void ListingCsvWriter::ifd(const Ifd& ifd) { rows(ifd, number(static_cast<std::uint64_t>(ifd.number))); }

void ListingCsvWriter::rows(const Ifd& ifd, const std::string& ifdPath) {
    // The same tag number can have different names in different spaces, so the space follows from
    // the pointer that led to this IFD and serves both the names and the meanings.
    const tiff::TagSpace space = tiff::tagSpaceUnder(ifd.pointerTag);
    for (const Entry& entry : ifd.entries) {
        ++rows_;
        out_ += file_;
        appendCsvCell(out_, ifdPath);
        appendCsvCell(out_, number(entry.tag));
        appendCsvCell(out_, tagName(entry.tag, space));
        appendCsvCell(out_, number(entry.type));
        appendCsvCell(out_, typeName(entry.type));
        appendCsvCell(out_, number(entry.count));
        // Filled only where the library's count differs from the one in the entry, so a filled
        // cell marks a difference.
        appendCsvCell(out_, entry.libraryCount != entry.count ? number(entry.libraryCount) : "");
        appendCsvCell(out_, number(entry.dataOffset));
        const TextReading reading = entryReading(entry);
        cell_.clear();
        bool firstLine = true;
        // Each nextTextLine call takes one line off rest, which is what ends the loop. The break
        // goes before every line but the first, so none is left over at the end.
        for (std::string_view rest = entry.text; !rest.empty(); firstLine = false) {
            if (!firstLine) cell_ += '\n';
            // Control characters as the text listing shows them: the file's bytes as \xNN.
            appendPrintable(cell_, nextTextLine(rest, reading, line_), reading);
        }
        // As in JSON: a text that ends in the library's break ends in a line
        // break, so the lines rebuild the text.
        if (!entry.text.empty() && entry.text.back() == kTextLineBreak) cell_ += '\n';
        appendCsvCell(out_, cell_);
        appendCsvCell(out_, entry.type == tiff::kAscii && reading == TextReading::kLatin1 ? "latin-1" : "");
        // XMP's text is not ASCII-typed: it is judged on its own, as in JSON.
        const bool ownText = entry.type != tiff::kAscii && !entry.values.strings.empty();
        appendCsvCell(out_, valuesCell(entry.values, ownText ? readingOf(entry.values.strings.front()) : reading));
        appendCsvCell(out_, entry.values.truncated ? "true" : "");
        appendCsvCell(out_, meaningCell(valueMeanings(entry, space)));
        appendCsvCell(out_, "");
        out_ += '\n';
    }
    // Sub-IFDs follow all entries of their parent, and the path grows with the depth: a sub named
    // S under IFD 1 gets 1/S. One with listedAs set gets no rows here.
    for (const Ifd& sub : ifd.subIfds)
        if (sub.listedAs.empty()) rows(sub, ifdPath + "/" + sub.name);
}

}  // namespace tool
