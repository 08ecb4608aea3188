// Reading and checking the TIFF header, and the GetHeader export.
#include "reader/header.h"

#include "reader/fields.h"
#include "reader/tiff_format.h"

namespace taglens {

int32_t readHeader(TiffHeaderInfo& out) {
    LibraryState& state = libraryState;
    state.file.seek(0);
    char order0 = static_cast<char>(readU8());
    char order1 = static_cast<char>(readU8());
    // Only the low byte of the version word counts, as a signed byte: "MM"
    // files (version bytes 00 2A) read as version 0.
    int32_t version = static_cast<int8_t>(readU16() & 0xFF);

    out.byteOrder[0] = order0;
    out.byteOrder[1] = order1;
    out.byteOrder[2] = 0;
    out.byteOrder[3] = 0;
    out.version = version;

    if (version == static_cast<int32_t>(kTiffVersion) && order0 == kLittleEndianMark &&
        order1 == kLittleEndianMark) {
        state.firstIfdOffset = readU32();
        state.file.seek(state.firstIfdOffset);
        state.currentEntryCount = static_cast<int32_t>(readU16());
        out.firstIfdOffset = state.firstIfdOffset;
        out.firstIfdEntryCount = state.currentEntryCount;
        return ResultOk;
    }
    state.firstIfdOffset = 0;
    state.currentEntryCount = 0;
    out.firstIfdOffset = 0;
    out.firstIfdEntryCount = 0;
    return version != static_cast<int32_t>(kTiffVersion) ? ResultNotTiff : ResultWrongByteOrder;
}

}  // namespace taglens

using namespace taglens;

extern "C" TAGLENS_API int32_t TAGLENS_CALL GetHeader(int32_t /*reserved*/, TiffHeaderInfo* out) {
    LibraryState& state = libraryState;
    if (!state.file.isOpen()) return ResultFailed;
    state.file.beginCall();
    TiffHeaderInfo header;
    int32_t result = readHeader(header);
    if (state.file.readFailed()) {
        state.firstIfdOffset = 0;
        state.currentEntryCount = 0;
        return ResultFailed;
    }
    *out = header;
    return result;
}
