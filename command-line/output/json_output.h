// The JSON output of the commands: with --json one document per run, an
// array with one object per file; with --json-lines the same objects, one
// a line.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "batch/file_result.h"
#include "output/display_text.h"
#include "listing/listing_model.h"
#include "repair/repair.h"
#include "exports/size_reading.h"

namespace tool {

// Writes a file's listing into `out` while it is read, as the object
// {"file", "header": {...}, "ifds": [{"number", "offset", "entryCount", "entries": [...],
// "subIfds": [...]}]}, each entry {"tag", "name", "type", "typeName", "count",
// "dataOffset", "text": [lines], "values": [...]} ("count" is the file's,
// with "libraryCount" after it where GetTag gives another; "textEncoding": "latin-1"
// after "text" for an ASCII value that is not UTF-8, "truncated": true
// after "values" when they are fewer than the count; a blob's "values" is
// {"length", "head": base64}; "meaning" last, beside the values, for a tag
// whose values the standards name: a name or null per value). Each sub-IFD is {"name", "tag", "offset",
// "entryCount", "entries", "subIfds"}, with "listedAs" after "tag" (and
// entryCount null, no entries) when it was listed already.
// A listing stopped at the entry bound ends with "truncated": true and
// "listedEntries", the entries it holds.
// The bytes are those jsonRecord gives for the same object in `style`
// (kJsonArray, indented as an element of the array, or kJsonLines),
// without building it: a listing of many
// pages would be a document tree many times the size of its text.
class ListingJsonWriter final : public ListingVisitor {
public:
    ListingJsonWriter(const std::string& path, OutputStyle style, std::string& out);
    void header(const Header& header) override;
    void ifd(const Ifd& ifd) override;
    // Adds "warnings" when there are any, "truncated" with
    // "listedEntries" when the listing stopped at a bound after
    // `truncatedAfter` entries, and "error" when it failed part-way;
    // closes the object (and ends the line for kJsonLines).
    void finish(const std::vector<std::string>& warnings = {},
                std::optional<std::uint64_t> truncatedAfter = std::nullopt, std::string_view error = {});

    // What finish() would add to a listing cut after `listedEntries`
    // entries, just after an IFD written whole: "truncated": true,
    // "listedEntries" and "error": `why`, and the object closed. The
    // writer is left as it was.
    std::string cutEnding(std::uint64_t listedEntries, std::string_view why);

    // Back to where the next IFD would begin, after `ifds` IFDs written
    // whole and a failure inside the one after them, whose text is gone.
    void backToIfds(std::size_t ifds);

private:
    void open(char bracket);
    void close(char bracket);
    void key(std::string_view name);  // the separator before a member, then "name":
    void element();                   // the separator before an array element
    void ifdBody(const Ifd& ifd);
    void subIfd(const Ifd& sub);
    void values(const EntryValues& values, TextReading reading);
    void meanings(const std::vector<std::string>& meanings);
    void appendTextLines(std::string_view text, TextReading reading);

    const std::string& path_;
    bool pretty_;
    std::string& out_;
    int depth_ = 0;
    std::vector<bool> first_ = std::vector<bool>(16);  // per open level: nothing written in it yet
    std::string line_;    // room for a value line gathered across a break
    std::string lineStart_ = "\n";  // a line end and the spaces of the deepest indent so far
    void newLine();                  // a line end and the current level's indent
};

// The outcome in JSON's and CSV's words: "repaired", "nothing to repair",
// "skipped", "not a TIFF", "unsupported", "failed".
std::string outcomeName(const FixReport& report);

// {"file"}, and "fileBytes" (base64) when the name is not valid UTF-8:
// the start of every file's object.
nlohmann::ordered_json fileJson(const std::string& path);

// ResolutionUnit in words: "none", "inch", "centimetre"; another value as
// its number; null when the file has none.
nlohmann::ordered_json resolutionUnitJson(const std::optional<std::uint32_t>& unit);

// {"file", "width", "height", "xResolution", "yResolution" (the library's
// numerators), "xResolutionRational", "yResolutionRational" ([numerator,
// denominator] as stored, null when not a RATIONAL), "resolutionUnit"},
// and "warnings" when there are any.
nlohmann::ordered_json sizeJson(const std::string& path, const ImageSize& size,
                                const std::vector<std::string>& warnings = {});

// {"file", "outcome", "reason", "oldStripByteCounts", "newStripByteCounts",
// "dryRun"}: what a repair came to; "reason" is null after a repair, and
// the counts null where the repair does not apply. After a real repair
// (or undo), "write": {"fieldOffset", "fieldWidth", "byteOrder" ("II" or
// "MM"), "oldValue", "newValue", "fileSize", "modifiedNanoseconds"}: the
// field written and the file's size and time just after, for an undo.
nlohmann::ordered_json fixJson(const std::string& path, const FixReport& report, bool dryRun);

// {"file", "error"}: a file that could not be read.
nlohmann::ordered_json errorJson(const std::string& path, const std::string& message);

// One file's object as its text in the batch: indented as an element of
// the --json array (each line after the first one level in, without a
// line end), or on one line with its newline for --json-lines. It never throws: text from files is already UTF-8
// (appendLatin1ToUtf8), and a file name that is not valid UTF-8 gets U+FFFD for
// its stray bytes.
std::string jsonRecord(const nlohmann::ordered_json& object, OutputStyle style);

}  // namespace tool
