/*
 * Builds one comma-separated phrase saying where a finding lies, from the IFD down to the byte
 * count, leaving out each part the finding lacks.
 */
#include "output/where_text.h"

#include <fmt/core.h>

#include "tiff/message_numbers.h"
#include "tiff/tiff_fields.h"
#include "tiff/tiff_names.h"

namespace tool {

std::string whereText(const Where& where, WhereDigits digits) {
    const auto number = [digits](std::uint64_t n) {
        return digits == WhereDigits::kGrouped ? grouped(n) : fmt::format("{}", n);
    };
    std::string text = where.ifd.empty() ? "header" : where.ifd;
    if (where.tag) {
        // A tag number can mean different things in different IFDs, so the path selects the names.
        std::string_view name = tagName(*where.tag, tiff::tagSpaceOfPath(where.ifd));
        text += name.empty() ? fmt::format(", tag {}", *where.tag) : fmt::format(", {}", name);
    }
    if (where.offset) text += fmt::format(", offset {}", number(*where.offset));
    if (where.length) text += fmt::format(", {} bytes", number(*where.length));
    return text;
}

}  // namespace tool
