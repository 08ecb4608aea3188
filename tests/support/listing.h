// A file opened the way a caller lists one: OpenTIFF, GetHeader,
// GetIFDCount; then GetTag per entry, and CloseTIFF at the end of scope.
#pragma once

#include <cstdint>
#include <vector>

#include "caller_text.h"
#include "taglens.h"
#include "temp_file.h"

namespace tifftest {

struct Listing {
    explicit Listing(const std::vector<std::uint8_t>& bytes) : file(bytes) {
        openResult = OpenTIFF(0, file.path());
        headerResult = GetHeader(0, &header);
        ifdCount = GetIFDCount(0);
    }
    ~Listing() { CloseTIFF(0); }

    // GetTag into `info`; returns the status.
    std::int32_t tag(std::int32_t ifd, std::int32_t entry, TagInfo& info) const {
        return GetTag(0, ifd, entry, &info, &header);
    }

    TempFile file;
    TiffHeaderInfo header{};
    std::int32_t openResult = 0;
    std::int32_t headerResult = 0;
    std::int32_t ifdCount = 0;
};

}  // namespace tifftest
