// The size query. It answers only "failed", so a failure is explained by
// opening the file again and reading its header the way a listing does.
#include "exports/size_reading.h"

#include <memory>

#include "platform/file_system.h"
#include "tiff/file_byte_source.h"
#include "exports/export_view.h"
#include "exports/file_problems.h"
#include "listing/ifd_end_warnings.h"
#include "exports/library_calls.h"

namespace tool {
namespace {

// Why the size query failed; `refused` says whether for the header.
std::string whySizeFailed(const std::string& path, const LibraryPath& name, bool& refused) {
    if (OpenTIFF(kReserved, name.bytes.c_str()) != ResultOk) return whyNotOpened(path);
    TiffHeaderInfo header{};
    std::int32_t status = GetHeader(kReserved, &header);
    CloseTIFF(kReserved);
    refused = status != ResultOk;
    if (status != ResultOk) return whyHeaderRefused(status, header);
    // The header is fine, so the IFDs failed: a read error, or more
    // entries than the library reads in one call.
    return "cannot read the IFDs";
}

}  // namespace

SizeResult readSize(const std::string& path, std::uint32_t ifdLimit) {
    std::int32_t width = 0, height = 0, xResolution = 0, yResolution = 0;
    SizeResult result;
    LibraryPath name = libraryPath(path);
    if (!name.problem.empty()) {
        result.error = name.problem;
        return result;
    }
    if (GetTIFFWidth_Height_And_Resolution(kReserved, name.bytes.c_str(), ifdLimit, &width, &height,
                                           &xResolution, &yResolution) != ResultOk) {
        bool refused = false;
        result.error = whySizeFailed(path, name, refused);
        if (!refused) return result;
        // A big-endian or BigTIFF file: the tool reads the same fields itself.
        OwnReading own = readItself(path, result.error);
        result.error = own.error;
        if (!own.source) return result;
        StoredSize stored = readStoredSize(*own.source, ifdLimit);
        result.error.clear();
        result.size = ImageSize{stored.width, stored.height, stored.resolutions.x.value, stored.resolutions.y.value,
                                stored.resolutions};
        result.warnings = ifdEndWarnings(*own.source, ifdLimit);
        return result;
    }
    result.size = ImageSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                            static_cast<std::uint32_t>(xResolution), static_cast<std::uint32_t>(yResolution), {}};
    std::string error;
    // One read-only open for both: the file is small beside the cost of opening it.
    if (std::unique_ptr<FileByteSource> source = FileByteSource::open(path, error)) {
        result.size.stored = readStoredResolutions(*source, ifdLimit);
        result.warnings = ifdEndWarnings(*source, ifdLimit);
    }
    return result;
}

}  // namespace tool
