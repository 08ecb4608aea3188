// Writes the fuzzer's seed corpus into a folder: the hostile files, the
// regression cases, and a few well-formed files that reach every rendering
// and the repair. Real files are added by the fuzz scripts.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hostile_files.h"
#include "regression_cases.h"

using namespace tifftest;

namespace {

std::vector<HostileFile> wellFormedFiles() {
    return {
        {"seed", "every_rendered_type",
         TiffBuilder()
             .ifd()
             .shortValue(kImageWidth, 640)
             .longValue(kImageLength, 480)
             .shorts(kBitsPerSample, {8, 8, 8})
             .ascii(kImageDescription, std::string(130, 'd'))
             .ascii(kSoftware, "abc")
             .bytes(kNewSubfileType, {1, 2, 3, 4, 5, 6})
             .longs(kStripOffsets, {8, 16, 24})
             .rational(kXResolution, 300, 1)
             .rational(kYResolution, 300, 2)
             .raw(kPageNumber, kShort, 2, 3 << 16)
             .raw(33432, kUndefined, 100, 8)
             .build()},
        {"seed", "two_pages",
         TiffBuilder().ifd().shortValue(kImageWidth, 640).rational(kXResolution, 72, 1).ifd().longValue(kImageWidth, 160).build()},
        {"seed", "strip_past_the_end", hostile::singleStrip(8, 900)},
        // The in-memory target picks the failure for its failure round by
        // the last byte: 6 makes the repair's write fail.
        {"seed", "repair_with_a_failing_write",
         TiffBuilder().ifd().longValue(kStripOffsets, 8).longValue(kStripByteCounts, 900).trailer(Bytes(64, 6)).build()},
        {"seed", "short_strip_entries",
         TiffBuilder().ifd().shortValue(kStripOffsets, 8).shortValue(kStripByteCounts, 900).trailer(Bytes(40, 1)).build()},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output folder> <regressions.txt> <largest size>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t largest = std::stoul(argv[3]);
    std::vector<HostileFile> seeds = hostileFiles();
    for (const std::vector<HostileFile>& more : {readRegressionCases(argv[2]), wellFormedFiles()})
        seeds.insert(seeds.end(), more.begin(), more.end());
    int written = 0;
    for (const HostileFile& seed : seeds) {
        if (seed.bytes.size() > largest) continue;
        std::ofstream out(folder + "/" + seed.failureClass + "-" + seed.name + ".tif", std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        ++written;
    }
    std::printf("%d seeds written to %s\n", written, folder.c_str());
    return 0;
}
