// Writes the files built to be the worst cases of a listing's budget, in
// every form (little- and big-endian, classic and BigTIFF), each beside an
// ordinary file of its form and size (one IFD of a few entries and its
// image data), for bench/bounds.sh: FOLDER/NAME-FORM.tif and
// FOLDER/NAME-FORM-ordinary.tif, FORM one of ii, mm, ii-bigtiff,
// mm-bigtiff.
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
tifftest::Bytes ordinaryOfSize(std::size_t size, const tifftest::Form& form) {
    tifftest::Bytes head = tifftest::TiffBuilder(form).ifd().shortValue(tifftest::kImageWidth, 64).build();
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
        tifftest::Bytes (*bytes)(const tifftest::Form&);
    } cases[] = {
        {"sub-ifd-past-the-end", [](const tifftest::Form& f) { return hostile::subIfdPastTheEnd(f); }},
        {"4096-sub-ifd-pointers", [](const tifftest::Form& f) { return hostile::subIfdPointers(4096, f); }},
        {"4096-sub-ifds-over-one-text", [](const tifftest::Form& f) { return hostile::subIfdsOverOneText(4096, f); }},
        {"3-ifds-sharing-one-table",
         [](const tifftest::Form& f) { return hostile::sharedEntryTable(3, hostile::SharedEntries::kTextsPastTheEnd, f); }},
        {"2000-ascii-values-of-nuls", [](const tifftest::Form& f) { return hostile::asciiValuesOfNuls(2000, f); }},
    };
    const struct {
        const char* name;
        tifftest::Form form;
    } forms[] = {{"ii", {false, false}}, {"mm", {true, false}}, {"ii-bigtiff", {false, true}}, {"mm-bigtiff", {true, true}}};
    for (const auto& c : cases) {
        for (const auto& f : forms) {
            const tifftest::Bytes bytes = c.bytes(f.form);
            const std::string stem = folder + "/" + c.name + "-" + f.name;
            put(stem + ".tif", bytes);
            put(stem + "-ordinary.tif", ordinaryOfSize(bytes.size(), f.form));
        }
    }
    return 0;
}
