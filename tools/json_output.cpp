// JSON output with nlohmann::ordered_json, so that keys keep the order
// written here. A name the tables do not know (an unknown tag or type) is
// null, so that a script can tell it from a name.
#include "json_output.h"

#include "display_text.h"
#include "tiff_names.h"

namespace tool {
namespace {

using json = nlohmann::ordered_json;

constexpr int kIndentWidth = 2;

// Both arms are spelled out as json values because the two sides of ?: need one common type.
json nameOrNull(std::string_view name) { return name.empty() ? json(nullptr) : json(std::string(name)); }

json entryJson(const Entry& entry) {
    // The value text becomes an array with one element per line, each converted to UTF-8 because
    // JSON strings are UTF-8.
    json lines = json::array();
    for (std::string_view line : textLines(entry.text)) lines.push_back(latin1ToUtf8(line));
    json object = json::object();
    object["tag"] = entry.tag;
    object["name"] = nameOrNull(tagName(entry.tag));
    object["type"] = entry.type;
    object["typeName"] = nameOrNull(typeName(entry.type));
    object["count"] = entry.count;
    // An offset of 0 is written as 0 here, while the text table leaves that cell blank.
    object["dataOffset"] = entry.dataOffset;
    object["text"] = std::move(lines);
    return object;
}

// "offset" is null when the IFD carries none. readListing takes the first IFD's offset from the
// header, but learns a later one's from its first entry, so a later IFD without entries has no
// offset to show.
json ifdJson(const Ifd& ifd) {
    json entries = json::array();
    for (const Entry& entry : ifd.entries) entries.push_back(entryJson(entry));
    // Every inner pair starts with a string, so the library builds an object from the braces and
    // not an array. The count comes from ifd.entries, so moving the JSON array out does not affect
    // it.
    return json{{"number", ifd.number},
                {"offset", ifd.offset ? json(*ifd.offset) : json(nullptr)},
                {"entryCount", ifd.entries.size()},
                {"entries", std::move(entries)}};
}

}  // namespace

json listingJson(const std::string& path, const Listing& listing) {
    const Header& header = listing.header;
    json ifds = json::array();
    for (const Ifd& ifd : listing.ifds) ifds.push_back(ifdJson(ifd));
    return json{{"file", path},
                {"header",
                 {{"byteOrder", latin1ToUtf8(header.byteOrder)},
                  {"version", header.version},
                  {"firstIfdOffset", header.firstIfdOffset},
                  {"firstIfdEntryCount", header.firstIfdEntryCount}}},
                {"ifds", std::move(ifds)}};
}

json sizeJson(const std::string& path, const ImageSize& size) {
    return json{{"file", path},
                {"width", size.width},
                {"height", size.height},
                {"xResolution", size.xResolution},
                {"yResolution", size.yResolution}};
}

json errorJson(const std::string& path, const std::string& message) {
    return json{{"file", path}, {"error", message}};
}

std::string jsonRecord(const json& object, OutputStyle style) {
    // An indent of -1 selects the compact form. Line breaks inside strings are escaped, so the
    // newline added here is the only one and a record stays on one line.
    if (style == OutputStyle::kJsonLines) return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    return object.dump(kIndentWidth, ' ', false, json::error_handler_t::replace);
}

}  // namespace tool
