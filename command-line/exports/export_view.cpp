// OpenTIFF, GetHeader, GetIFDCount, GetTag over the first IFD, CloseTIFF.
#include "exports/export_view.h"

#include <fmt/core.h>

#include "exports/file_problems.h"
#include "platform/file_system.h"
#include "exports/library_calls.h"

namespace tool {
namespace {

// The library holds one open file for the process: it is closed however
// the reading ends.
struct CloseOnExit {
    ~CloseOnExit() { CloseTIFF(kReserved); }
};

ExportView failedWith(ExportState state, std::string error) {
    ExportView view;
    view.state = state;
    view.error = std::move(error);
    return view;
}

}  // namespace

ExportView readExportView(const std::string& path, bool firstIfdEntries) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return failedWith(ExportState::kNotOpened, name.problem);
    if (OpenTIFF(kReserved, name.bytes.c_str()) != ResultOk)
        return failedWith(ExportState::kNotOpened, whyNotOpened(path));
    CloseOnExit closeFile;

    TiffHeaderInfo header{};
    std::int32_t status = GetHeader(kReserved, &header);
    if (status != ResultOk)
        return failedWith(isNotTiff(status, header) ? ExportState::kNotTiff : ExportState::kHeaderRefused,
                          whyHeaderRefused(status, header, path));
    ExportView view;
    view.firstIfd.header = Header{std::string(header.byteOrder, 2), header.version, header.firstIfdOffset,
                                  static_cast<std::uint32_t>(header.firstIfdEntryCount)};
    view.ifdCount = GetIFDCount(kReserved);
    if (view.ifdCount == 0 && header.firstIfdOffset != 0)
        return failedWith(ExportState::kReadFailed, "cannot read the IFD chain");
    view.state = ExportState::kRead;
    if (view.ifdCount == 0 || !firstIfdEntries) return view;

    Ifd& first = view.firstIfd.ifds.emplace_back();
    first.number = 1;
    first.offset = header.firstIfdOffset;
    TagRecord tag;
    for (std::int32_t index = 1; index <= header.firstIfdEntryCount; ++index) {
        if (GetTag(kReserved, 1, index, &tag, &header) != ResultOk)
            return failedWith(ExportState::kReadFailed, fmt::format("cannot read entry {} of IFD 1", index));
        Entry& entry = first.entries.emplace_back();
        entry.tag = static_cast<std::uint32_t>(tag.tag);
        entry.type = static_cast<std::uint32_t>(tag.type);
        entry.count = static_cast<std::uint32_t>(tag.count);
        entry.dataOffset = tag.dataOffset;
        copyTagText(tag.text, entry.text);
    }
    return view;
}

}  // namespace tool
