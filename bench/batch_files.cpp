// Writes the files of the batch benchmarks: COUNT small single-page TIFF
// files under FOLDER, a thousand to a subfolder (FOLDER/000/000000.tif,
// ...), so that a walk, a list or a part of the tree can be timed. Every
// 50th file's StripByteCounts runs past the end of the file, so that
// `fix --dry-run` has repairs to make. Files already there are kept.
//   taglens_batch_files FOLDER COUNT
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tiff_builder.h"

namespace fs = std::filesystem;
using tifftest::TiffBuilder;

namespace {

constexpr int kFilesPerFolder = 1000;
constexpr int kRepairEvery = 50;
constexpr std::uint32_t kStripBytes = 64;

tifftest::Bytes smallFile(int number) {
    const std::uint32_t declared = number % kRepairEvery == 0 ? 10 * kStripBytes : kStripBytes;
    auto build = [&](std::uint32_t stripOffset) {
        TiffBuilder tiff;
        tiff.ifd()
            .shortValue(tifftest::kImageWidth, static_cast<std::uint16_t>(8 + number % 64))
            .shortValue(tifftest::kImageLength, 8)
            .longValue(tifftest::kStripOffsets, stripOffset)
            .longValue(tifftest::kStripByteCounts, declared)
            .rational(tifftest::kXResolution, 300, 1)
            .rational(tifftest::kYResolution, 300, 1);
        return tiff;
    };
    auto offset = static_cast<std::uint32_t>(build(0).build().size());
    return build(offset).trailer(tifftest::Bytes(kStripBytes, 0x55)).build();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: taglens_batch_files FOLDER COUNT\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%03d/%06d.tif", i / kFilesPerFolder, i);
        const fs::path path = folder / name;
        if (i % kFilesPerFolder == 0) fs::create_directories(path.parent_path());
        if (fs::exists(path)) continue;
        const tifftest::Bytes bytes = smallFile(i);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
