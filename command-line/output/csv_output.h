// CSV output (--csv), for spreadsheets and databases: a header row, then
// one row per file (size, fix) or per entry (list). Cells are quoted as
// RFC 4180 says (a cell with a comma, a quote or a line end in quotes, its
// quotes doubled); rows end with "\n" (CRLF on Windows, as all its text).
// No cell can run as a formula or reach a terminal as an escape sequence
// (appendCsvCell).
// Text is UTF-8 by the text rule (output/display_text.h); a file name that
// is not valid UTF-8 has U+FFFD for its stray bytes in "file" and its
// bytes in base64 in "fileBytes", which is empty otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/check_file.h"
#include "listing/listing_model.h"
#include "repair/repair.h"
#include "exports/size_reading.h"

namespace tool {

// The header rows, with their line ends.
extern const char* const kListCsvHeader;
extern const char* const kSizeCsvHeader;
extern const char* const kFixCsvHeader;
extern const char* const kCheckCsvHeader;

// Appends one cell, quoted when it must be, and its separator: "," before
// it unless it starts the row. A cell cannot act on what opens or shows
// the file: one that begins with "=", "+", "-", "@", TAB or CR, which a
// spreadsheet runs as a formula, gets a leading "'" (unless
// keepCsvFormulas said otherwise), and its control characters and
// bidirectional controls are written as \xNN (their bytes), as text
// writes them, all but the line breaks between a text's lines. Every CSV
// cell of the tool goes through here.
void appendCsvCell(std::string& out, std::string_view cell, bool first = false);

// For machine readers (--csv-raw): cells that begin as formulas do are
// written as they are, without the leading "'".
void keepCsvFormulas(bool keep);

// A row of size: file, fileBytes, width, height, xResolution, yResolution,
// xResolutionRational, yResolutionRational ("300/1", empty when not a
// RATIONAL), resolutionUnit (as JSON gives it, empty for null), error
// (empty unless the file failed, when the numbers are empty).
std::string sizeCsv(const std::string& path, const SizeResult& result);

// A row of fix: file, fileBytes, outcome, reason, oldStripByteCounts,
// newStripByteCounts, dryRun.
std::string fixCsv(const std::string& path, const FixReport& report, bool dryRun);

// A row of check: file, fileBytes, verdict, reason, errors, warnings,
// fixable, codes (each finding's code once, in the order found, with
// spaces between).
std::string checkCsv(const std::string& path, const FileCheck& check);

// A listing's row for a file that failed: its name, empty entry cells, and
// the error.
std::string listErrorCsv(const std::string& path, const std::string& error);

// Writes a listing's rows into `out` while it is read: per entry file,
// fileBytes, ifd (its path: "1", "1/EXIF"), tag, name, type, typeName,
// count, libraryCount (where it differs), offset, text (its lines joined
// with "\n"), textEncoding, values (as JSON's "values", compact),
// truncated, meaning (as JSON's, empty where JSON has none), error (empty).
// A file without entries gets one row of empty cells.
class ListingCsvWriter final : public ListingVisitor {
public:
    ListingCsvWriter(const std::string& path, std::string& out);
    void header(const Header& header) override;
    void ifd(const Ifd& ifd) override;
    void finish();  // after the last IFD

private:
    void rows(const Ifd& ifd, const std::string& ifdPath);

    std::string file_;  // the first two cells, the same on every row
    std::string& out_;
    std::string cell_;
    std::string line_;
    std::uint64_t rows_ = 0;
};

}  // namespace tool
