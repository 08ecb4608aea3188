// JSON output with nlohmann::ordered_json, so that keys keep the order
// written here; listings are written straight into text in the layout its
// dump gives (two-space indent, ": " after keys; compact for JSON lines).
// A name the tables do not know (an unknown tag or type) is null, so that
// a script can tell it from a name.
#include "output/json_output.h"

#include "output/display_text.h"
#include "reading/tiff_names.h"

namespace tool {
namespace {

using json = nlohmann::ordered_json;

constexpr int kIndentWidth = 2;

// A JSON string of Latin-1 bytes, escaped as the dump escapes: the short
// escapes where JSON has them, other control characters as \u00xx, the
// rest as UTF-8 (DEL too: only characters below 0x20 are escaped).
void appendLatin1String(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (byte < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
                    out.append(escape, sizeof escape);
                } else {
                    appendLatin1ToUtf8(out, std::string_view(&c, 1));
                }
        }
    }
    out += '"';
}

std::string outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::kRepaired: return "repaired";
        case Outcome::kNothingToRepair: return "nothing to repair";
        case Outcome::kSkipped: return "skipped";
        default: return "failed";
    }
}

void appendNameOrNull(std::string& out, std::string_view name) {
    if (name.empty())
        out += "null";
    else
        appendLatin1String(out, name);
}

}  // namespace

ListingJsonWriter::ListingJsonWriter(const std::string& path, OutputStyle style, std::string& out)
    : path_(path), pretty_(style != OutputStyle::kJsonLines), out_(out) {}

void ListingJsonWriter::open(char bracket) {
    out_ += bracket;
    first_[++depth_] = true;
}

void ListingJsonWriter::close(char bracket) {
    bool empty = first_[depth_--];
    if (pretty_ && !empty) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth_ * kIndentWidth), ' ');
    }
    out_ += bracket;
}

void ListingJsonWriter::element() {
    if (!first_[depth_]) out_ += ',';
    first_[depth_] = false;
    if (pretty_) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth_ * kIndentWidth), ' ');
    }
}

void ListingJsonWriter::key(std::string_view name) {
    element();
    out_ += '"';
    out_ += name;
    out_ += pretty_ ? "\": " : "\":";
}

void ListingJsonWriter::header(const Header& header) {
    open('{');
    key("file");
    // The one string that is not Latin-1 text from the file: a file name
    // that is not valid UTF-8 gets U+FFFD as the dump gives it.
    out_ += json(path_).dump(-1, ' ', false, json::error_handler_t::replace);
    key("header");
    open('{');
    key("byteOrder");
    appendLatin1String(out_, header.byteOrder);
    key("version");
    appendSignedDecimal(out_, header.version);
    key("firstIfdOffset");
    appendDecimal(out_, header.firstIfdOffset);
    key("firstIfdEntryCount");
    appendDecimal(out_, header.firstIfdEntryCount);
    close('}');
    key("ifds");
    open('[');
}

void ListingJsonWriter::ifd(const Ifd& ifd) {
    element();
    open('{');
    key("number");
    appendSignedDecimal(out_, ifd.number);
    key("offset");
    if (ifd.offset)
        appendDecimal(out_, *ifd.offset);
    else
        out_ += "null";
    key("entryCount");
    appendDecimal(out_, ifd.entries.size());
    key("entries");
    open('[');
    for (const Entry& entry : ifd.entries) {
        element();
        open('{');
        key("tag");
        appendDecimal(out_, entry.tag);
        key("name");
        appendNameOrNull(out_, tagName(entry.tag));
        key("type");
        appendDecimal(out_, entry.type);
        key("typeName");
        appendNameOrNull(out_, typeName(entry.type));
        key("count");
        appendDecimal(out_, entry.count);
        key("dataOffset");
        appendDecimal(out_, entry.dataOffset);
        key("text");
        open('[');
        for (std::string_view rest = entry.text; !rest.empty();) {
            element();
            appendLatin1String(out_, nextTextLine(rest));
        }
        close(']');
        close('}');
    }
    close(']');
    close('}');
}

void ListingJsonWriter::finish(std::optional<std::uint64_t> truncatedAfter) {
    close(']');
    if (truncatedAfter) {
        key("truncated");
        out_ += "true";
        key("listedEntries");
        appendDecimal(out_, *truncatedAfter);
    }
    close('}');
    if (!pretty_) out_ += '\n';
}

json sizeJson(const std::string& path, const ImageSize& size) {
    return json{{"file", path},
                {"width", size.width},
                {"height", size.height},
                {"xResolution", size.xResolution},
                {"yResolution", size.yResolution}};
}

json fixJson(const std::string& path, const FixReport& report, bool dryRun) {
    auto value = [](const std::optional<std::uint32_t>& v) { return v ? json(*v) : json(nullptr); };
    return json{{"file", path},
                {"outcome", outcomeName(report.outcome)},
                {"reason", report.reason.empty() ? json(nullptr) : json(report.reason)},
                {"oldStripByteCounts", value(report.before)},
                {"newStripByteCounts", value(report.after)},
                {"dryRun", dryRun}};
}

json errorJson(const std::string& path, const std::string& message) {
    return json{{"file", path}, {"error", message}};
}

std::string jsonRecord(const json& object, OutputStyle style) {
    if (style == OutputStyle::kJsonLines) return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    return object.dump(kIndentWidth, ' ', false, json::error_handler_t::replace);
}

}  // namespace tool
