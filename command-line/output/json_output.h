// The JSON output of the commands: with --json one document per run, an
// array with one object per file; with --json-lines the same objects, one
// a line.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "batch/file_result.h"
#include "reading/listing.h"
#include "reading/repair.h"
#include "reading/size_reading.h"

namespace tool {

// Writes a file's listing into `out` while it is read, as the object
// {"file", "header": {...}, "ifds": [{"number", "offset", "entryCount", "entries": [...]}]},
// each entry {"tag", "name", "type", "typeName", "count", "dataOffset", "text": [lines]};
// a listing stopped at the entry bound ends with "truncated": true and
// "listedEntries", the entries it holds.
// The bytes are those jsonRecord gives for the same object in `style`
// (kJsonArray or kJsonLines), without building it: a listing of many
// pages would be a document tree many times the size of its text.
class ListingJsonWriter final : public ListingVisitor {
public:
    ListingJsonWriter(const std::string& path, OutputStyle style, std::string& out);
    void header(const Header& header) override;
    void ifd(const Ifd& ifd) override;
    // Closes the object (and ends the line for kJsonLines); `truncatedAfter`
    // when the listing stopped at the entry bound after that many entries.
    void finish(std::optional<std::uint64_t> truncatedAfter = std::nullopt);

private:
    void open(char bracket);
    void close(char bracket);
    void key(std::string_view name);  // the separator before a member, then "name":
    void element();                   // the separator before an array element

    const std::string& path_;
    bool pretty_;
    std::string& out_;
    int depth_ = 0;
    bool first_[8] = {};  // per open level: nothing written in it yet
};

// {"file", "width", "height", "xResolution", "yResolution"}
nlohmann::ordered_json sizeJson(const std::string& path, const ImageSize& size);

// {"file", "outcome", "reason", "oldStripByteCounts", "newStripByteCounts",
// "dryRun"}: what a repair came to; "reason" is null after a repair, and
// the counts null where the repair does not apply.
nlohmann::ordered_json fixJson(const std::string& path, const FixReport& report, bool dryRun);

// {"file", "error"}: a file that could not be read.
nlohmann::ordered_json errorJson(const std::string& path, const std::string& message);

// One file's object as its text in the batch: indented as an element of
// the --json array (without a line end), or on one line with its newline
// for --json-lines. It never throws: text from files is already UTF-8
// (appendLatin1ToUtf8), and a file name that is not valid UTF-8 gets U+FFFD for
// its stray bytes.
std::string jsonRecord(const nlohmann::ordered_json& object, OutputStyle style);

}  // namespace tool
