// Writes the files built to be the worst cases of a listing's budget, each
// beside an ordinary file of the same size (one IFD of a few entries and
// its image data), for bench/bounds.sh: FOLDER/NAME.tif and
// FOLDER/NAME-ordinary.tif.
#include <cstdio>
#include <fstream>
#include <string>

#include "hostile_files.h"
#include "tiff_builder.h"

namespace {

void put(const std::string& path, const tifftest::Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// An ordinary TIFF of exactly `size` bytes (at least 26): a width, and
// image data after the IFD to make up the rest.
tifftest::Bytes ordinaryOfSize(std::size_t size) {
    tifftest::Bytes head = tifftest::TiffBuilder().ifd().shortValue(tifftest::kImageWidth, 64).build();
    head.resize(size, 0x55);
    return head;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: taglens_bounds_files FOLDER\n");
        return 2;
    }
    namespace hostile = tifftest::hostile;
    const std::string folder = argv[1];
    const struct {
        const char* name;
        tifftest::Bytes bytes;
    } cases[] = {
        {"sub-ifd-past-the-end", hostile::subIfdPastTheEnd()},
        {"4096-sub-ifd-pointers", hostile::subIfdPointers(4096)},
        {"4096-sub-ifds-over-one-text", hostile::subIfdsOverOneText(4096)},
    };
    for (const auto& c : cases) {
        put(folder + "/" + c.name + ".tif", c.bytes);
        put(folder + "/" + c.name + "-ordinary.tif", ordinaryOfSize(c.bytes.size()));
    }
    return 0;
}
