// Making the benchmark workloads. Small and typical files come from libtiff's
// writer, as real files would; the many-page files from a direct writer,
// which makes 100,000 pages in well under a second; the crafted files from
// the hostile-file makers the tests use.
#include "workloads.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <set>

#include <tiffio.h>

#include "hostile_files.h"

namespace bench {

namespace fs = std::filesystem;
using tifftest::Bytes;

namespace {

// The size query's row in benchmarks.cpp names this number in its text, and the file names have
// five digits, so keep all three in step.
constexpr int kSmallFiles = 10000;
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kResolutionUnit = 296;
// The floor benchmarks multiply these block numbers by the size of their own 4096-byte buffers;
// the two sizes must agree.
constexpr std::uint32_t kBlockSize = 4096;

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result, which FileBytes then reads as zeros.
Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A one-page 8-bit grey image of width x 64 pixels, one strip, as a scanner
// or a converter would write it: its strip first, then the IFD.
void writeSmallFile(const std::string& path, std::uint32_t width, float resolution) {
    // Also used as the rows per strip, which is what puts the whole image into one strip.
    constexpr std::uint32_t kHeight = 64;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, resolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, resolution);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "taglens benchmark");
    std::vector<std::uint8_t> row(width);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        // A plain gradient; the cast wraps it at 256.
        for (std::uint32_t x = 0; x < width; ++x) row[x] = static_cast<std::uint8_t>(x + y);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // Closing writes the directory, after the pixel data, which gives the order of strip first and
    // IFD last.
    TIFFClose(tif);
}

// 25 entries: an RGB page of 8 strips with the descriptive tags a camera
// or an editor adds.
void writeTypicalFile(const std::string& path) {
    // 64 rows at 8 to a strip make 8 strips, so the strip offsets and byte counts are arrays
    // stored outside their entries. The 23 tags set below and these two, which libtiff adds
    // itself, make the 25 entries the file is named for.
    constexpr std::uint32_t kWidth = 256, kHeight = 64, kRowsPerStrip = 8;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // One tag with two values: page 0 of 1.
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, 0, 1);
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "A typical page: an RGB image with the tags an editor writes");
    TIFFSetField(tif, TIFFTAG_MAKE, "Benchmark Scanner Co.");
    TIFFSetField(tif, TIFFTAG_MODEL, "BS-2000");
    TIFFSetField(tif, TIFFTAG_SOFTWARE, "taglens benchmark");
    TIFFSetField(tif, TIFFTAG_DATETIME, "2024:01:02 03:04:05");
    TIFFSetField(tif, TIFFTAG_ARTIST, "The benchmark");
    TIFFSetField(tif, TIFFTAG_HOSTCOMPUTER, "bench");
    TIFFSetField(tif, TIFFTAG_COPYRIGHT, "none");
    // Three bytes a pixel, interleaved, as the contiguous planar configuration requires: 768 bytes
    // a row.
    std::vector<std::uint8_t> row(kWidth * 3);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < row.size(); ++x) row[x] = static_cast<std::uint8_t>(x ^ y);
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
}

// `pages` pages of a 4x4 grey image, each IFD followed by its two
// resolution values and its 16-byte strip.
void writePages(const std::string& path, std::uint32_t pages) {
    using namespace tifftest;
    // Must equal the number of entryBytes() lines in the loop, since the count field, the IFD size
    // and every later offset derive from it.
    constexpr std::uint32_t kEntries = 14;
    // A 2-byte count, 12 bytes an entry and a 4-byte link to the next IFD: 174 bytes here.
    constexpr std::uint32_t kIfdSize = 2 + 12 * kEntries + 4;
    // The IFD, two 8-byte resolution values and the strip: 206 bytes, so 100,000 pages take about
    // 20.6 MB, well within 32-bit offsets.
    constexpr std::uint32_t kPageSize = kIfdSize + 16 + 16;
    Bytes out = header(8);
    out.reserve(8 + std::size_t{kPageSize} * pages);
    auto append = [&out](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    for (std::uint32_t page = 0; page < pages; ++page) {
        // Pages have a fixed size, so offsets are computed rather than patched in later. Page 0
        // has its IFD at 8, its values at 182 and its strip at 198; page 1 starts at 214.
        const std::uint32_t at = 8 + page * kPageSize;
        const std::uint32_t values = at + kIfdSize;
        append(le16(kEntries));
        // TIFF wants the entries in ascending order of tag, so a new one must go in at its place.
        append(entryBytes(kNewSubfileType, kLong, 1, 2));  // a page of a multi-page file
        append(entryBytes(kImageWidth, kShort, 1, 4));
        append(entryBytes(kImageLength, kShort, 1, 4));
        append(entryBytes(kBitsPerSample, kShort, 1, 8));
        append(entryBytes(kCompression, kShort, 1, 1));
        append(entryBytes(kPhotometric, kShort, 1, 1));
        append(entryBytes(kStripOffsets, kLong, 1, values + 16));
        append(entryBytes(kSamplesPerPixel, kShort, 1, 1));
        append(entryBytes(kRowsPerStrip, kShort, 1, 4));
        append(entryBytes(kStripByteCounts, kLong, 1, 16));
        append(entryBytes(kXResolution, kRational, 1, values));
        append(entryBytes(kYResolution, kRational, 1, values + 8));
        append(entryBytes(kResolutionUnit, kShort, 1, 2));  // inches
        // Two 16-bit values packed into the entry's value field: the page in the low half, the
        // total, capped at 65,535, in the high half. Page 3 of 1,000 gives 3 + 1000 * 65536. Past
        // page 65,535 the low half wraps, so page 70,000 is stored as 4,464; the high half is then
        // all ones and the extra bits do not change it.
        append(entryBytes(kPageNumber, kShort, 2, page | std::min<std::uint32_t>(pages, 0xFFFF) << 16));
        // The last page links to 0, which ends the chain.
        append(le32(page + 1 < pages ? at + kPageSize : 0));
        append(cat({le32(300), le32(1), le32(300), le32(1)}));
        append(Bytes(16, static_cast<std::uint8_t>(page)));
    }
    writeBytes(path, out);
}

// The handlers belong to the whole process, so libtiff stays silent during the benchmarks too, and
// printing messages adds nothing to its times.
void quietLibtiff() {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

}  // namespace

// Generated files that already exist are kept, which makes later runs start quickly. After a
// change to one of the writers, delete the folder, or the old files go on being measured. The
// crafted files are rewritten on each run.
Workloads makeWorkloads(const std::string& folder) {
    quietLibtiff();
    Workloads w;
    fs::create_directories(fs::path(folder) / "small");
    for (int i = 0; i < kSmallFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "small/%05d.tif", i);
        std::string path = (fs::path(folder) / name).string();
        // Varies the files so they are not all alike: widths run from 48 to 79 and resolutions are
        // 72, 172, 272 or 372. File 37 gets width 53 and resolution 172.
        if (!fs::exists(path)) writeSmallFile(path, 48 + i % 32, 72.0f + static_cast<float>(i % 4) * 100);
        w.smallFiles.push_back(path);
    }
    w.pages1000 = (fs::path(folder) / "pages-1000.tif").string();
    w.pages10000 = (fs::path(folder) / "pages-10000.tif").string();
    w.pages100000 = (fs::path(folder) / "pages-100000.tif").string();
    w.typicalFile = (fs::path(folder) / "typical-25-entries.tif").string();
    if (!fs::exists(w.pages1000)) writePages(w.pages1000, 1000);
    if (!fs::exists(w.pages10000)) writePages(w.pages10000, 10000);
    if (!fs::exists(w.pages100000)) writePages(w.pages100000, 100000);
    if (!fs::exists(w.typicalFile)) writeTypicalFile(w.typicalFile);

    std::vector<std::pair<std::string, Bytes>> crafted = {
        {"shared_table_4096_ifds", tifftest::hostile::sharedEntryTable(4096)},
        {"overlapping_ifds", tifftest::hostile::overlappingIfds()},
    };
    // Of the hostile files, takes those of the class "loop" and the one that claims far more
    // entries than it holds.
    for (const tifftest::HostileFile& f : tifftest::hostileFiles())
        if (f.failureClass == "loop" || f.name == "65535_entries_in_100_bytes") crafted.push_back({f.name, f.bytes});
    // The name goes into both the file name and the benchmark name, which printTables() splits at
    // slashes.
    for (const auto& [name, bytes] : crafted) {
        std::string path = (fs::path(folder) / ("crafted-" + name + ".tif")).string();
        writeBytes(path, bytes);
        w.craftedFiles.push_back({name, path});
    }
    return w;
}

void warmPageCache(const Workloads& w) {
    std::vector<std::string> all = w.smallFiles;
    all.insert(all.end(), {w.pages1000, w.pages10000, w.pages100000, w.typicalFile});
    for (const auto& crafted : w.craftedFiles) all.push_back(crafted.second);
    // Volatile, so the compiler cannot drop the loop over the bytes.
    volatile std::uint8_t sink = 0;
    for (const std::string& path : all)
        for (std::uint8_t b : readBytes(path)) sink = sink + b;
}

namespace {

// Little-endian fields of a file's bytes; bytes past the end read as 0.
struct FileBytes {
    Bytes b;
    // Builds the value from the highest byte down: the bytes 2C 01 give 0x01, then 0x012C, which
    // is 300. The position is 64 bits wide, so an offset near the 32-bit limit does not wrap back
    // into the file. The result holds at most 4 bytes.
    std::uint32_t le(std::uint64_t at, int width) const {
        std::uint32_t v = 0;
        for (int i = width - 1; i >= 0; --i) v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
        return v;
    }
};

// Adds the blocks that hold `length` bytes from `from`.
void cover(std::set<std::uint32_t>& blocks, std::uint64_t from, std::uint64_t length) {
    // The last byte decides the last block: 12 bytes from 4090 end at 4101 and need blocks 0 and
    // 1. The length must be at least 1. The set drops blocks already added, so a shared block is
    // counted once.
    for (std::uint64_t block = from / kBlockSize; block <= (from + length - 1) / kBlockSize; ++block)
        blocks.insert(static_cast<std::uint32_t>(block));
}

// The bytes an entry's value text is read from, when they lie outside it.
void coverValues(std::set<std::uint32_t>& blocks, const FileBytes& f, std::uint64_t entry) {
    constexpr std::uint32_t kTextCapacity = 2047;
    const std::uint32_t type = f.le(entry + 2, 2), count = f.le(entry + 4, 4), value = f.le(entry + 8, 4);
    std::uint64_t length = 0;
    // Values that fit in the entry's 4-byte value field need no further read, hence the limits of
    // 4 bytes, 2 shorts or 1 long: 3 shorts are 6 bytes at the offset. A rational takes 8 bytes
    // and never fits; one is counted whatever the count says. Other types add nothing.
    switch (type) {
        case tifftest::kByte: length = count > 4 ? count : 0; break;
        case tifftest::kAscii: length = count > 4 ? std::min(count, kTextCapacity) : 0; break;
        case tifftest::kShort: length = count > 2 ? 2 * std::uint64_t{count} : 0; break;
        case tifftest::kLong: length = count > 1 ? 4 * std::uint64_t{count} : 0; break;
        case tifftest::kRational: length = 8; break;
        default: break;
    }
    // The cap of 8,188 bytes keeps a huge claimed count from adding more than three blocks.
    if (length != 0) cover(blocks, value, std::min<std::uint64_t>(length, kTextCapacity * 4));
}

}  // namespace

// Returns one list per export that listingTaglens() makes read the file: first the header, then
// the IFD count, then one for each entry. A single IFD of 25 entries gives 27 lists. A block may
// recur in several lists, but not within one.
std::vector<std::vector<std::uint32_t>> blocksForListing(const std::string& path) {
    const FileBytes f{readBytes(path)};
    auto list = [](const std::set<std::uint32_t>& blocks) {
        return std::vector<std::uint32_t>(blocks.begin(), blocks.end());
    };
    std::vector<std::vector<std::uint32_t>> calls;
    std::vector<std::uint32_t> ifds;
    // Follows the links from the offset at byte 4 of the header. The link sits behind the entries:
    // an IFD at 8 with 14 entries has it at 178. The limit of 100,000 ends the walk in a file
    // whose links form a loop.
    for (std::uint32_t ifd = f.le(4, 4); ifd != 0 && ifds.size() < 100000; ifd = f.le(ifd + 2 + 12 * std::uint64_t{f.le(ifd, 2)}, 4))
        ifds.push_back(ifd);
    std::set<std::uint32_t> header;
    cover(header, 0, 8);
    // The header call is charged with the first IFD's entry count as well as the 8 header bytes.
    if (!ifds.empty()) cover(header, ifds[0], 2);
    calls.push_back(list(header));
    std::set<std::uint32_t> chain;
    // Counting needs only the entry count and the link of each IFD; the entries between them are
    // skipped.
    for (std::uint32_t ifd : ifds) {
        cover(chain, ifd, 2);
        cover(chain, ifd + 2 + 12 * std::uint64_t{f.le(ifd, 2)}, 4);
    }
    calls.push_back(list(chain));
    for (std::uint32_t ifd : ifds) {
        for (std::uint32_t e = 0; e < f.le(ifd, 2); ++e) {
            const std::uint64_t entry = ifd + 2 + 12 * std::uint64_t{e};
            std::set<std::uint32_t> blocks;
            cover(blocks, entry, 12);
            coverValues(blocks, f, entry);
            calls.push_back(list(blocks));
        }
    }
    return calls;
}

// Covers the first IFD only, which matches the ifdLimit of 1 that sizeQueryTaglens() passes.
std::vector<std::uint32_t> blocksForSizeQuery(const std::string& path) {
    const FileBytes f{readBytes(path)};
    auto le = [&f](std::uint64_t at, int width) { return f.le(at, width); };
    std::set<std::uint32_t> blocks;
    // Hides the function of the same name, so the call inside must be qualified to reach it.
    auto cover = [&blocks](std::uint64_t from, std::uint64_t length) { bench::cover(blocks, from, length); };
    cover(0, 8);
    const std::uint32_t ifd = le(4, 4);
    const std::uint32_t entries = le(ifd, 2);
    // The whole IFD: count, entries and link, 174 bytes for 14 entries.
    cover(ifd, 2 + 12 * std::uint64_t{entries} + 4);
    for (std::uint32_t e = 0; e < entries; ++e) {
        const std::uint64_t entry = ifd + 2 + 12 * std::uint64_t{e};
        const std::uint32_t tag = le(entry, 2);
        // Width and height are held in their entries, already covered above. The two resolutions
        // are rationals, whose 8 bytes lie elsewhere in the file.
        if ((tag == tifftest::kXResolution || tag == tifftest::kYResolution) && le(entry + 2, 2) == tifftest::kRational)
            cover(le(entry + 8, 4), 8);
    }
    // A set iterates in ascending order, so the floor reads the blocks from front to back.
    return {blocks.begin(), blocks.end()};
}

}  // namespace bench
