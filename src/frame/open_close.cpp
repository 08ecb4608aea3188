// OpenTIFF and CloseTIFF: the two exports that only open and close the file.
#include "frame/library_state.h"

using namespace taglens;

extern "C" TAGLENS_API int32_t TAGLENS_CALL OpenTIFF(int32_t /*reserved*/, const char* path) {
    resetState();
    closeOpenFile();
    return libraryState.file.open(path, OpenMode::Read) ? ResultOk : ResultFailed;
}

extern "C" TAGLENS_API int32_t TAGLENS_CALL CloseTIFF(int32_t /*reserved*/) {
    if (!libraryState.file.isOpen()) return ResultFailed;
    return libraryState.file.close() ? ResultOk : ResultFailed;
}
