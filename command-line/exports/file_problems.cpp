// The tool's error messages for files it cannot read. The library reports
// only a status; the reasons come from the system and from the header
// record GetHeader fills even when it refuses the file.
#include "exports/file_problems.h"

#include <fmt/core.h>

#include "platform/file_system.h"

namespace tool {
namespace {

// The two bytes where the byte-order mark belongs, as text when both are
// printable ASCII ("MI"), else in hex (bytes 89 50).
std::string markAsRead(const TiffHeaderInfo& header) {
    const auto first = static_cast<unsigned char>(header.byteOrder[0]);
    const auto second = static_cast<unsigned char>(header.byteOrder[1]);
    auto printable = [](unsigned char byte) { return byte >= 0x20 && byte < 0x7F; };
    if (printable(first) && printable(second)) return fmt::format("\"{:c}{:c}\"", first, second);
    return fmt::format("bytes {:02X} {:02X}", first, second);
}

}  // namespace

std::string whyNotOpened(const std::string& path) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return name.problem;
    RegularFile file = checkRegularFile(path);
    if (!file.problem.empty()) return file.problem;
    std::string notReadable = whyNotReadable(path);
    return notReadable.empty() ? "cannot open" : notReadable;
}

std::string whyHeaderRefused(std::int32_t status, const TiffHeaderInfo& header) {
    // Big-endian and BigTIFF headers, which GetHeader refuses too, are read
    // by the tool itself (exports/export_view.h): what is left is no TIFF.
    // Version 42 after a mark that is neither "II" nor "MM" says so.
    if (status == ResultWrongByteOrder)
        return fmt::format("not a TIFF file: it starts with {}, not the byte-order mark \"II\" or \"MM\"",
                           markAsRead(header));
    if (status == ResultNotTiff) return "not a TIFF file";
    return "cannot read the header";
}

}  // namespace tool
