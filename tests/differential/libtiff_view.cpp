// Reading a file through libtiff's API. TIFFGetField's arguments depend on
// the tag: most fields give one value of the size libtiff stores them in
// (which need not be the file's type: ImageWidth is uint32 even when the
// file holds a SHORT), fields that pass their count give a count and a
// pointer, and the strip and tile arrays give a pointer to uint64 values.
// Every call passes four pointers to zeroed slots; varargs a field does not
// use are ignored, so no tag can make libtiff write through a stray pointer.
#include "libtiff_view.h"

#include <cstdarg>
#include <cstring>

#include <tiffio.h>

namespace differential {

namespace {

LibtiffFile* reading = nullptr;

void collect(const char* kind, const char* module, const char* format, va_list args) {
    if (reading == nullptr) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    reading->messages += std::string(kind) + " " + (module ? module : "") + ": " + line + "\n";
}
void collectWarning(const char* module, const char* format, va_list args) {
    collect("warning", module, format, args);
}
void collectError(const char* module, const char* format, va_list args) {
    collect("error", module, format, args);
    if (reading != nullptr) reading->refused = true;
}

bool isOffsetArray(std::uint32_t tag) {
    return tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_STRIPBYTECOUNTS || tag == TIFFTAG_TILEOFFSETS ||
           tag == TIFFTAG_TILEBYTECOUNTS;
}

double element(const void* data, int size, TIFFDataType type) {
    if (type == TIFF_FLOAT || type == TIFF_RATIONAL || type == TIFF_SRATIONAL) {
        if (size == 4) return *static_cast<const float*>(data);
        if (size == 8) return *static_cast<const double*>(data);
    }
    if (type == TIFF_DOUBLE || type == TIFF_ANY) {
        if (size == 8) return *static_cast<const double*>(data);
    }
    switch (size) {
        case 1: return *static_cast<const std::uint8_t*>(data);
        case 2: return *static_cast<const std::uint16_t*>(data);
        case 4: return *static_cast<const std::uint32_t*>(data);
        case 8: return static_cast<double>(*static_cast<const std::uint64_t*>(data));
        default: return -1;
    }
}

std::optional<double> singleValue(TIFF* tif, std::uint32_t tag) {
    const TIFFField* field = TIFFFieldWithTag(tif, tag);
    if (field == nullptr) return std::nullopt;
    std::uint64_t slot[4] = {0, 0, 0, 0};
    if (!TIFFGetField(tif, tag, &slot[0], &slot[1], &slot[2], &slot[3])) return std::nullopt;
    if (isOffsetArray(tag)) {
        const auto* values = reinterpret_cast<const std::uint64_t*>(slot[0]);
        return values ? std::optional<double>(static_cast<double>(values[0])) : std::nullopt;
    }
    const int size = TIFFFieldSetGetSize(field);
    if (TIFFFieldPassCount(field)) {
        std::uint16_t count16 = 0;
        std::uint32_t count32 = 0;
        std::memcpy(&count16, &slot[0], sizeof count16);
        std::memcpy(&count32, &slot[0], sizeof count32);
        const std::uint32_t count = TIFFFieldSetGetCountSize(field) == 2 ? count16 : count32;
        const void* data = reinterpret_cast<const void*>(slot[1]);
        if (count < 1 || data == nullptr) return std::nullopt;
        return element(data, size, TIFFFieldDataType(field));
    }
    return element(&slot[0], size, TIFFFieldDataType(field));
}

LibtiffDirectory readDirectory(TIFF* tif, const std::vector<std::uint32_t>& tags) {
    LibtiffDirectory dir;
    for (std::uint32_t tag : tags)
        if (auto v = singleValue(tif, tag)) dir.singleValues[tag] = *v;
    std::uint32_t u = 0;
    float f = 0;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &u)) dir.width = u;
    if (TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &u)) dir.height = u;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &f)) dir.xResolution = f;
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &f)) dir.yResolution = f;
    return dir;
}

}  // namespace

LibtiffFile readWithLibtiff(const std::string& path, const std::vector<std::vector<std::uint32_t>>& singleValueTags) {
    LibtiffFile file;
    reading = &file;
    TIFFErrorHandler oldError = TIFFSetErrorHandler(collectError);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(collectWarning);
    // "m": no memory mapping, so libtiff reads the file as the library does;
    // "c": no strip chopping, so RowsPerStrip and the strip arrays are the
    // file's own and not one strip cut into many.
    TIFF* tif = TIFFOpen(path.c_str(), "rmc");
    if (tif == nullptr) {
        file.refused = true;
    } else {
        for (std::size_t i = 0;; ++i) {
            static const std::vector<std::uint32_t> none;
            file.directories.push_back(readDirectory(tif, i < singleValueTags.size() ? singleValueTags[i] : none));
            // At the end of the chain it fails without an error.
            if (!TIFFReadDirectory(tif)) break;
        }
        TIFFClose(tif);
    }
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    reading = nullptr;
    return file;
}

}  // namespace differential
