// OpenTIFF, GetHeader, GetIFDCount, GetTag over the first IFD, CloseTIFF.
#include "exports/export_view.h"

#include <fmt/core.h>

#include "exports/file_problems.h"
#include "platform/file_system.h"
#include "exports/library_calls.h"
#include "listing/inventory_reader.h"
#include "tiff/not_a_tiff.h"
#include "listing/raw_listing.h"

namespace tool {
namespace {

// Builds one ExportView per file by one of two routes. readExportView asks the library first; only
// when GetHeader refuses the header does it close the library's file and let readItself open the
// path again. A source returned from there goes to viewOfOwnReading, and otherwise the reason
// found picks the failure state. Failures after the header yield a fresh view, so nothing half
// read reaches the caller.
ExportView failedWith(ExportState state, std::string error) {
    ExportView view;
    view.state = state;
    view.error = std::move(error);
    return view;
}

}  // namespace

// The view of a file the tool reads itself.
ExportView viewOfOwnReading(ByteSource& source, const FileHeader& header, bool firstIfdEntries) {
    ExportView view;
    view.state = ExportState::kRead;
    view.firstIfd.header = listedHeader(source, header);
    view.ifdCount = countChain(source, header.layout, header.firstIfdOffset);
    if (view.ifdCount == 0 || !firstIfdEntries) return view;
    InventoryReader reader(header.layout, header.firstIfdOffset, view.ifdCount, Inventory::kNone, true);
    reader.readIfd(source, 1, kMostEntriesPerIfd, view.firstIfd.ifds.emplace_back());
    // Neither route reports sub-IFDs: the GetTag loop adds none, so those found here are dropped
    // to keep both views alike.
    view.firstIfd.ifds.front().subIfds.clear();
    return view;
}

// The refusal stands unless something more precise is found: it survives a failed open and a
// classic little-endian header. Only the bare kNotTiff text is replaced by what the first bytes
// are; a refusal that already quotes the mark differs from it and stays.
OwnReading readItself(const std::string& path, const std::string& refusal) {
    OwnReading own;
    own.error = refusal;
    std::string error;
    std::unique_ptr<FileByteSource> source = FileByteSource::open(path, error);
    if (!source) return own;
    own.header = readFileHeader(*source);
    using State = FileHeader::State;
    if (own.header.state == State::kTiff && own.header.layout != kClassicLittleEndian)
        own.source = std::move(source);
    else if (own.header.state == State::kBadBigTiff || own.header.state == State::kShort)
        own.error = own.header.problem;
    else if (refusal == kNotTiff)
        own.error = notTiffBecause(whyNotTiff(*source));
    return own;
}

ExportView readExportView(const std::string& path, bool firstIfdEntries) {
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) return failedWith(ExportState::kNotOpened, name.problem);
    if (OpenTIFF(kReserved, name.bytes.c_str()) != ResultOk)
        return failedWith(ExportState::kNotOpened, whyNotOpened(path));
    // Declared only after OpenTIFF succeeded, so the returns above close nothing and each one
    // below closes the file.
    CloseOnExit closeFile;

    TiffHeaderInfo header{};
    std::int32_t status = GetHeader(kReserved, &header);
    if (status != ResultOk) {
        const std::string refusal = whyHeaderRefused(status, header);
        // Must come before readItself, which opens the same path.
        CloseTIFF(kReserved);
        OwnReading own = readItself(path, refusal);
        if (own.source) return viewOfOwnReading(*own.source, own.header, firstIfdEntries);
        using State = FileHeader::State;
        if (own.header.state == State::kShort) {
            ExportView cut = failedWith(ExportState::kHeaderCut, own.error);
            cut.firstIfd.header.byteOrder = own.header.byteOrder;
            cut.firstIfd.header.version = own.header.version;
            cut.firstIfd.header.layout = own.header.layout;
            cut.firstIfd.header.readRaw = true;
            return cut;
        }
        if (own.header.state == State::kBadBigTiff) return failedWith(ExportState::kHeaderRefused, own.error);
        // The state follows from the wording of the reason, so changing those messages can change
        // the state.
        return failedWith(headerProblem(own.error) == HeaderProblem::kNotTiff ? ExportState::kNotTiff
                                                                              : ExportState::kReadFailed,
                          own.error);
    }
    ExportView view;
    view.firstIfd.header = headerOf(header);
    view.ifdCount = GetIFDCount(kReserved);
    // A count of 0 is ambiguous: with first offset 0 the file has no IFD and is kRead, with offset
    // 8 the chain could not be read.
    if (view.ifdCount == 0 && header.firstIfdOffset != 0)
        return failedWith(ExportState::kReadFailed, "cannot read the IFD chain");
    view.state = ExportState::kRead;
    if (view.ifdCount == 0 || !firstIfdEntries) return view;

    Ifd& first = view.firstIfd.ifds.emplace_back();
    first.number = 1;
    first.offset = header.firstIfdOffset;
    TagRecord tag;
    for (std::int32_t index = 1; index <= header.firstIfdEntryCount; ++index) {
        // Entries are numbered from 1, so a count of 3 asks for 1, 2 and 3.
        if (GetTag(kReserved, 1, index, &tag, &header) != ResultOk)
            return failedWith(ExportState::kReadFailed, fmt::format("cannot read entry {} of IFD 1", index));
        // Copied at once, because the next GetTag replaces the text in `tag`.
        copyEntry(tag, first.entries.emplace_back());
    }
    return view;
}

}  // namespace tool
