// JSON output with nlohmann::ordered_json, so that keys keep the order
// written here; listings are written straight into text in the layout its
// dump gives (two-space indent, ": " after keys; compact for JSON lines).
// A name the tables do not know (an unknown tag or type) is null, so that
// a script can tell it from a name. A file name that is not valid UTF-8
// gets U+FFFD for its stray bytes in "file", as the dump gives it, and its
// bytes whole in base64 in "fileBytes" beside it.
#include "output/json_output.h"

#include <fmt/core.h>

#include <cmath>

#include "batch/file_names.h"
#include "output/display_text.h"
#include "output/outcome_words.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

using json = nlohmann::ordered_json;

constexpr int kIndentWidth = 2;
// The level of the "ifds" array: inside the file's object.
constexpr int kIfdsDepth = 2;

// A JSON string of a value's bytes, escaped as the dump escapes: the short
// escapes where JSON has them, other control characters as \u00xx, the
// rest as UTF-8 by the text rule (DEL too: only characters below 0x20 are
// escaped).
void appendJsonString(std::string& out, std::string_view bytes, TextReading reading = TextReading::kLatin1) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;  // the start of the run of bytes that need no escape
    auto flush = [&](std::size_t end) { appendAsUtf8(out, bytes.substr(plain, end - plain), reading); };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        flush(i);
        plain = i + 1;
        switch (byte) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
                out.append(escape, sizeof escape);
            }
        }
    }
    flush(bytes.size());
    out += '"';
}


void appendNameOrNull(std::string& out, std::string_view name) {
    if (name.empty())
        out += "null";
    else
        appendJsonString(out, name);
}

}  // namespace

ListingJsonWriter::ListingJsonWriter(const std::string& path, OutputStyle style, std::string& out)
    : path_(path), pretty_(style != OutputStyle::kJsonLines), out_(out) {}

void ListingJsonWriter::open(char bracket) {
    out_ += bracket;
    if (static_cast<std::size_t>(++depth_) >= first_.size()) first_.resize(static_cast<std::size_t>(depth_) + 1);
    first_[static_cast<std::size_t>(depth_)] = true;
}

void ListingJsonWriter::newLine() {
    // In the --json array every line after the first is indented one more level.
    const auto width = static_cast<std::size_t>((depth_ + 1) * kIndentWidth);
    if (lineStart_.size() < 1 + width) lineStart_.resize(1 + 2 * width, ' ');
    out_.append(lineStart_.data(), 1 + width);
}

void ListingJsonWriter::close(char bracket) {
    bool empty = first_[static_cast<std::size_t>(depth_--)];
    if (pretty_ && !empty) newLine();
    out_ += bracket;
}

void ListingJsonWriter::element() {
    if (!first_[static_cast<std::size_t>(depth_)]) out_ += ',';
    first_[static_cast<std::size_t>(depth_)] = false;
    if (pretty_) newLine();
}

void ListingJsonWriter::key(std::string_view name) {
    element();
    // One append for the quoted name and what follows it.
    char quoted[32];
    if (name.size() + 4 > sizeof quoted) {
        out_ += '"';
        out_ += name;
        out_ += pretty_ ? "\": " : "\":";
        return;
    }
    std::size_t length = 0;
    quoted[length++] = '"';
    for (char c : name) quoted[length++] = c;
    quoted[length++] = '"';
    quoted[length++] = ':';
    if (pretty_) quoted[length++] = ' ';
    out_.append(quoted, length);
}

void ListingJsonWriter::header(const Header& header) {
    open('{');
    key("file");
    out_ += json(path_).dump(-1, ' ', false, json::error_handler_t::replace);
    if (!isValidUtf8(path_)) {
        key("fileBytes");
        appendJsonString(out_, base64(path_));
    }
    key("header");
    open('{');
    key("byteOrder");
    appendJsonString(out_, header.byteOrder);
    key("version");
    appendSignedDecimal(out_, header.version);
    key("firstIfdOffset");
    appendDecimal(out_, header.firstIfdOffset);
    key("firstIfdEntryCount");
    appendDecimal(out_, header.firstIfdEntryCount);
    // Only for a file the tool reads itself: a little-endian classic file's
    // header keeps the members it always had.
    if (header.readRaw) {
        key("bigTiff");
        out_ += header.layout.bigTiff ? "true" : "false";
    }
    close('}');
    key("ifds");
    open('[');
}

void ListingJsonWriter::backToIfds(std::size_t ifds) {
    depth_ = kIfdsDepth;
    first_[kIfdsDepth] = ifds == 0;
}

void ListingJsonWriter::ifd(const Ifd& ifd) {
    element();
    open('{');
    key("number");
    appendSignedDecimal(out_, ifd.number);
    ifdBody(ifd);
    close('}');
}

void ListingJsonWriter::subIfd(const Ifd& sub) {
    element();
    open('{');
    key("name");
    appendJsonString(out_, sub.name);
    key("tag");
    appendDecimal(out_, sub.pointerTag);
    if (!sub.listedAs.empty()) {
        key("listedAs");
        appendJsonString(out_, sub.listedAs);
    }
    ifdBody(sub);
    close('}');
}

// "offset", "entryCount", "entries", "subIfds": the members an IFD of the
// chain and a sub-IFD share.
void ListingJsonWriter::ifdBody(const Ifd& ifd) {
    key("offset");
    if (ifd.offset)
        appendDecimal(out_, *ifd.offset);
    else
        out_ += "null";
    key("entryCount");
    if (ifd.listedAs.empty())
        appendDecimal(out_, ifd.entries.size());
    else
        out_ += "null";
    const tiff::TagSpace space = tiff::tagSpaceUnder(ifd.pointerTag);
    key("entries");
    open('[');
    for (const Entry& entry : ifd.entries) {
        element();
        open('{');
        key("tag");
        appendDecimal(out_, entry.tag);
        key("name");
        appendNameOrNull(out_, tagName(entry.tag, space));
        key("type");
        appendDecimal(out_, entry.type);
        key("typeName");
        appendNameOrNull(out_, typeName(entry.type));
        key("count");
        appendDecimal(out_, entry.count);
        if (entry.libraryCount != entry.count) {
            key("libraryCount");
            appendDecimal(out_, entry.libraryCount);
        }
        key("dataOffset");
        appendDecimal(out_, entry.dataOffset);
        const TextReading reading = entryReading(entry);
        key("text");
        appendTextLines(entry.text, reading);
        if (entry.type == tiff::kAscii && reading == TextReading::kLatin1) {
            key("textEncoding");
            out_ += "\"latin-1\"";
        }
        // XMP's text is not ASCII-typed: it is judged on its own.
        const bool ownText = entry.type != tiff::kAscii && !entry.values.strings.empty();
        values(entry.values, ownText ? readingOf(entry.values.strings.front()) : reading);
        meanings(valueMeanings(entry, space));
        close('}');
    }
    close(']');
    key("subIfds");
    open('[');
    for (const Ifd& sub : ifd.subIfds) subIfd(sub);
    close(']');
}

// "values" and, when it holds fewer than the count, "truncated".
void ListingJsonWriter::values(const EntryValues& values, TextReading reading) {
    using Kind = EntryValues::Kind;
    key("values");
    switch (values.kind) {
        case Kind::kNone: out_ += "null"; return;
        case Kind::kBlob:
            open('{');
            key("length");
            appendDecimal(out_, values.length);
            key("head");
            appendJsonString(out_, base64(values.blobHead));
            close('}');
            return;
        default: break;
    }
    open('[');
    for (std::int64_t integer : values.integers) {
        element();
        if (values.unsigned64)
            appendDecimal(out_, static_cast<std::uint64_t>(integer));
        else
            appendSignedDecimal(out_, integer);
    }
    for (const auto& rational : values.rationals) {
        element();
        open('[');
        for (std::int64_t part : rational) {
            element();
            appendSignedDecimal(out_, part);
        }
        close(']');
    }
    for (double real : values.reals) {
        element();
        // JSON has no NaN or infinity: such a value is null.
        if (std::isfinite(real))
            out_ += fmt::format("{}", real);
        else
            out_ += "null";
    }
    for (const std::string& string : values.strings) {
        element();
        appendJsonString(out_, string, reading);
    }
    close(']');
    if (values.truncated) {
        key("truncated");
        out_ += "true";
    }
}

// "meaning" beside "values" where the standards name one of them: what
// each value means, null for one they do not name.
void ListingJsonWriter::meanings(const std::vector<std::string>& meanings) {
    if (meanings.empty()) return;
    key("meaning");
    open('[');
    for (const std::string& meaning : meanings) {
        element();
        appendNameOrNull(out_, meaning);
    }
    close(']');
}

// The text split at each "\r". Joining the lines with "\r" gives the text
// back: a text that ends in "\r" has an empty last line, and the empty text
// has no lines. Read as UTF-8, a character the library's break cuts in two
// stays whole on the line where it starts, so there the break moves to
// after it.
void ListingJsonWriter::appendTextLines(std::string_view text, TextReading reading) {
    open('[');
    for (std::string_view rest = text; !rest.empty();) {
        element();
        appendJsonString(out_, nextTextLine(rest, reading, line_), reading);
    }
    if (!text.empty() && text.back() == kTextLineBreak) {
        element();
        out_ += "\"\"";
    }
    close(']');
}

void ListingJsonWriter::finish(const std::vector<std::string>& warnings,
                               std::optional<std::uint64_t> truncatedAfter, std::string_view error) {
    close(']');
    if (!warnings.empty()) {
        key("warnings");
        open('[');
        for (const std::string& warning : warnings) {
            element();
            out_ += json(warning).dump();
        }
        close(']');
    }
    if (truncatedAfter) {
        key("truncated");
        out_ += "true";
        key("listedEntries");
        appendDecimal(out_, *truncatedAfter);
    }
    if (!error.empty()) {
        key("error");
        out_ += json(error).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    close('}');
    if (!pretty_) out_ += '\n';
}

std::string ListingJsonWriter::cutEnding(std::uint64_t listedEntries, std::string_view why) {
    // Written where finish() writes it, then taken back out: one way of
    // closing the object, whichever the reason.
    const std::size_t start = out_.size();
    const int depth = depth_;
    const std::vector<bool> first = first_;
    finish({}, listedEntries, why);
    std::string ending = out_.substr(start);
    out_.resize(start);
    depth_ = depth;
    first_ = first;
    return ending;
}

std::string outcomeName(const FixReport& report) { return std::string(outcomeWord(fixOutcome(report))); }

json resolutionUnitJson(const std::optional<std::uint32_t>& unit) {
    if (!unit) return nullptr;
    switch (*unit) {
        case tiff::kResolutionUnitNone: return "none";
        case tiff::kResolutionUnitInch: return "inch";
        case tiff::kResolutionUnitCentimetre: return "centimetre";
        default: return *unit;
    }
}

json fileJson(const std::string& path) {
    json object = {{"file", path}};
    if (!isValidUtf8(path)) object["fileBytes"] = base64(path);
    return object;
}

json sizeJson(const std::string& path, const ImageSize& size, const std::vector<std::string>& warnings) {
    json object = fileJson(path);
    object.update(json{{"width", size.width},
                       {"height", size.height},
                       {"xResolution", size.xResolution},
                       {"yResolution", size.yResolution}});
    auto rational = [](const StoredResolution& stored) {
        return stored.rational ? json::array({(*stored.rational)[0], (*stored.rational)[1]}) : json(nullptr);
    };
    object["xResolutionRational"] = rational(size.stored.x);
    object["yResolutionRational"] = rational(size.stored.y);
    object["resolutionUnit"] = resolutionUnitJson(size.stored.unit);
    if (!warnings.empty()) object["warnings"] = warnings;
    return object;
}

json fixJson(const std::string& path, const FixReport& report, bool dryRun) {
    auto value = [](const std::optional<std::uint64_t>& v) { return v ? json(*v) : json(nullptr); };
    json object = fileJson(path);
    object.update(json{{"outcome", outcomeName(report)},
                       {"reason", report.reason.empty() ? json(nullptr) : json(report.reason)},
                       {"oldStripByteCounts", value(report.before)},
                       {"newStripByteCounts", value(report.after)},
                       {"dryRun", dryRun}});
    // A repaired strip still short of its rows: check's data-short stays.
    if (report.stripBytesNeeded) object["stripBytesNeeded"] = *report.stripBytesNeeded;
    // What `fix --undo` reads back (cli/fix_command.cpp): the field written
    // and the file as the write left it.
    if (report.written) {
        const FieldWrite& field = *report.written;
        object["write"] = json{{"fieldOffset", field.offset},
                               {"fieldWidth", field.width},
                               {"byteOrder", field.bigEndian ? "MM" : "II"},
                               {"oldValue", field.oldValue},
                               {"newValue", field.newValue},
                               {"fileSize", field.fileSize},
                               {"modifiedNanoseconds", field.modifiedNanoseconds}};
    }
    return object;
}

json errorJson(const std::string& path, const std::string& message) {
    json object = fileJson(path);
    object["error"] = message;
    return object;
}

std::string jsonRecord(const json& object, OutputStyle style) {
    if (style == OutputStyle::kJsonLines) return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    const std::string dumped = object.dump(kIndentWidth, ' ', false, json::error_handler_t::replace);
    std::string element;
    element.reserve(dumped.size() + dumped.size() / 8);
    for (char c : dumped) {
        element += c;
        if (c == '\n') element.append(static_cast<std::size_t>(kIndentWidth), ' ');
    }
    return element;
}

}  // namespace tool
