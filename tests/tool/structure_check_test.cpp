// The structure check, one small file per finding: the bytes (a clean
// one-strip image with one field changed, or a chain laid out by hand) and
// the findings expected, each as its code and where it lies. Then the clean
// files of the test data, and the bound on hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "test_data_files.h"
#include "tiff_builder.h"

namespace {

using tifftest::Bytes;
using tifftest::cat;
using tifftest::le16;
using tifftest::le32;

// Tags and types beyond the builder's own, as TIFF numbers them.
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kResolutionUnit = 296;
constexpr std::uint16_t kDateTime = 306;
constexpr std::uint16_t kTileWidth = 322;
constexpr std::uint16_t kTileLength = 323;
constexpr std::uint16_t kTileOffsets = 324;
constexpr std::uint16_t kTileByteCounts = 325;
constexpr std::uint16_t kExifIfd = 34665;
constexpr std::uint16_t kDateTimeOriginal = 36867;
constexpr std::uint16_t kGpsIfd = 34853, kSubIfds = 330, kIfdType = 13;

// One field of a test image; `values` empty: the value field holds `value`.
struct Field {
    std::uint16_t tag, type;
    std::uint32_t count, value;
    Bytes values = {};
};

// Stands for the offset of the strip data when the image is built.
constexpr std::uint32_t kStripData = 0xFFFF5717u;
constexpr std::uint32_t kStripBytes = 8;
// After the strip data: 8 spare bytes, "hello" and its NUL at an odd offset.
// Placeholders for offsets known only once the file is built: "hello", and
// an array of two strip offsets (overlapping, or the same) put after all.
constexpr std::uint32_t kHelloOffset = 0xFFFF0000u;
constexpr std::uint32_t kTwoOverlappingStrips = 0xFFFF0001u;
constexpr std::uint32_t kTwoSameStrips = 0xFFFF0002u;
const Bytes kSpare = {'x', 'h', 'e', 'l', 'l', 'o', 0, 0};

// A clean 4 x 2 grey image of 8 bits, one strip of 8 bytes at the end of the file.
std::vector<Field> cleanFields() {
    return {{tifftest::kImageWidth, tifftest::kShort, 1, 4},
            {tifftest::kImageLength, tifftest::kShort, 1, 2},
            {tifftest::kBitsPerSample, tifftest::kShort, 1, 8},
            {tifftest::kCompression, tifftest::kShort, 1, 1},
            {tifftest::kPhotometric, tifftest::kShort, 1, 1},
            {tifftest::kStripOffsets, tifftest::kLong, 1, kStripData},
            {kSamplesPerPixel, tifftest::kShort, 1, 1},
            {tifftest::kRowsPerStrip, tifftest::kShort, 1, 2},
            {tifftest::kStripByteCounts, tifftest::kLong, 1, kStripBytes},
            {tifftest::kXResolution, tifftest::kRational, 1, 0, cat({le32(300), le32(1)})},
            {tifftest::kYResolution, tifftest::kRational, 1, 0, cat({le32(300), le32(1)})},
            {kResolutionUnit, tifftest::kShort, 1, 2}};
}

using Edit = std::function<void(std::vector<Field>&)>;

Edit without(std::uint16_t tag) {
    return [tag](std::vector<Field>& fields) {
        fields.erase(std::remove_if(fields.begin(), fields.end(), [tag](const Field& f) { return f.tag == tag; }),
                     fields.end());
    };
}
// Replaces the field of the same tag, or adds it in tag order.
Edit with(Field field) {
    return [field](std::vector<Field>& fields) {
        for (Field& f : fields)
            if (f.tag == field.tag) {
                f = field;
                return;
            }
        auto at = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.tag > field.tag; });
        fields.insert(at, field);
    };
}
// Appends the field after all others, whatever its tag.
Edit appended(Field field) {
    return [field](std::vector<Field>& fields) { fields.push_back(field); };
}

tifftest::TiffBuilder builderOf(const std::vector<Field>& fields, std::uint32_t stripAt) {
    tifftest::TiffBuilder tiff;
    tiff.ifd();
    for (const Field& f : fields) {
        if (!f.values.empty()) {
            tiff.outOfLine(f.tag, f.type, f.count, f.values);
        } else {
            tiff.raw(f.tag, f.type, f.count, f.value == kStripData ? stripAt : f.value);
        }
    }
    return tiff;
}

// The image with the edits made; the strip data and spare bytes end it.
Bytes image(std::initializer_list<Edit> edits = {}) {
    std::vector<Field> fields = cleanFields();
    for (const Edit& edit : edits) edit(fields);
    auto stripAt = static_cast<std::uint32_t>(builderOf(fields, 0).build().size());
    return builderOf(fields, stripAt).trailer(cat({Bytes(kStripBytes, 0), kSpare})).build();
}
// Where the clean image's IFD keeps its link.
const std::uint32_t kCleanLink = 8 + 2 + 12 * static_cast<std::uint32_t>(cleanFields().size());

Bytes patched(Bytes file, std::uint32_t at, Bytes bytes) {
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.begin() + at);
    return file;
}
Bytes cut(Bytes file, std::size_t length) {
    file.resize(length);
    return file;
}
// The clean image with `ifd` appended at its end (plus `pad` bytes) as IFD 2.
Bytes withSecondIfd(Bytes ifd, std::size_t pad = 0) {
    Bytes file = image();
    file.resize(file.size() + pad);
    return cat({patched(file, kCleanLink, le32(static_cast<std::uint32_t>(file.size()))), ifd});
}
Bytes ifdOf(std::initializer_list<Bytes> entries, std::uint32_t link = 0) {
    Bytes out = le16(static_cast<std::uint32_t>(entries.size()));
    for (const Bytes& entry : entries) out = cat({out, entry});
    return cat({out, le32(link)});
}
// The clean image whose entry `tag` is a pointer of `type` to `value`.
Bytes withPointer(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    return image({with({tag, type, 1, value})});
}
// The clean image with a sub-IFD after it, at the pointer `tag`.
Bytes withSubIfd(std::uint16_t tag, Bytes ifd) {
    std::uint32_t at = static_cast<std::uint32_t>(withPointer(tag, tifftest::kLong, 0).size());
    return cat({withPointer(tag, tifftest::kLong, at), ifd});
}
Bytes withExif(Bytes exif) { return withSubIfd(kExifIfd, std::move(exif)); }

struct Expected {
    std::string code;
    std::string ifd;  // "" for the header
    bool fixable = false;
};
bool operator<(const Expected& a, const Expected& b) {
    return std::tie(a.code, a.ifd, a.fixable) < std::tie(b.code, b.ifd, b.fixable);
}

std::set<Expected> found(const tool::CheckReport& report) {
    std::set<Expected> out;
    for (const tool::Finding& f : report.findings)
        out.insert({std::string(tool::codeInfo(f.code).name), f.where.ifd, f.fixable});
    return out;
}

std::string shown(const std::set<Expected>& findings) {
    std::string text;
    for (const Expected& e : findings)
        text += " " + e.code + "@" + (e.ifd.empty() ? "header" : e.ifd) + (e.fixable ? "+fixable" : "");
    return text.empty() ? " (none)" : text;
}

struct Case {
    const char* label;
    Bytes file;
    std::set<Expected> expected;  // exactly these findings
};

std::vector<Case> cases() {
    const std::string ifd1 = "IFD 1", ifd2 = "IFD 2", exif = "IFD 1 / EXIF";
    return {
        {"a clean image", image(), {}},
        {"a clean image with a clean EXIF IFD",
         withExif(ifdOf({tifftest::entryBytes(kDateTimeOriginal, tifftest::kShort, 1, 0)})),
         {}},

        // The header.
        {"first IFD offset 0", tifftest::header(0), {{"first-ifd-zero", ""}}},
        {"first IFD inside the header",
         cat({Bytes{'I', 'I', 42, 0}, le32(4), Bytes(2, 0), le32(0)}),
         {{"first-ifd-in-header", ifd1}, {"ifd-cut", ifd1}}},

        // The chain.
        {"IFD 2 past the end", patched(image(), kCleanLink, le32(100000)), {{"ifd-past-end", ifd2}}},
        {"IFD 2 cut by the end",
         cut(withSecondIfd(ifdOf({tifftest::entryBytes(tifftest::kNewSubfileType, tifftest::kLong, 1, 1)})),
             image().size() + 10),
         {{"ifd-cut", ifd2}}},
        {"IFD 2 at an odd offset, empty", withSecondIfd(ifdOf({}), 1), {{"ifd-odd-offset", ifd2}, {"ifd-empty", ifd2}}},
        {"a loop back to IFD 1", patched(image(), kCleanLink, le32(8)), {{"ifd-loop", ifd1}}},
        // At 56 IFD 2's count is the high half of Compression's value field
        // (0) and its link the tag and type of the next entry (262, 3):
        // 196,870, past the end.
        {"IFD 2 inside IFD 1",
         patched(image(), kCleanLink, le32(8 + 12 * 4)),
         {{"ifd-overlap", ifd2}, {"ifd-empty", ifd2}, {"ifd-past-end", "IFD 3"}}},

        // Entries.
        {"tags out of order",
         image({appended({tifftest::kSoftware - 100, tifftest::kShort, 1, 1})}),
         {{"tags-not-ascending", ifd1}}},
        {"ImageWidth twice",
         image({appended({tifftest::kImageWidth, tifftest::kShort, 1, 4})}),
         {{"tags-not-ascending", ifd1}, {"tag-repeated", ifd1}}},
        {"a type TIFF does not define", image({with({tifftest::kSoftware, 99, 1, 0})}), {{"type-unknown", ifd1}}},
        {"count 0", image({with({tifftest::kSoftware, tifftest::kAscii, 0, 0})}), {{"count-zero", ifd1}}},
        {"a count larger than the file",
         image({with({tifftest::kImageDescription, tifftest::kAscii, 1000000, 8})}),
         {{"count-too-large", ifd1}}},
        {"text past the end",
         image({with({tifftest::kImageDescription, tifftest::kAscii, 20, 100000})}),
         {{"value-past-end", ifd1}}},
        {"text at an odd offset",
         image({with({tifftest::kImageDescription, tifftest::kAscii, 6, kHelloOffset})}),
         {{"value-odd-offset", ifd1}}},
        {"text in the strip data",
         image({with({tifftest::kImageDescription, tifftest::kAscii, 8, kStripData})}),
         {{"value-overlap", ifd1}}},
        {"text without its NUL",
         image({with({tifftest::kSoftware, tifftest::kAscii, 6, 0, {'a', 'b', 'c', 'd', 'e', 'f'}})}),
         {{"ascii-no-nul", ifd1}}},
        {"text with a NUL inside",
         image({with({tifftest::kSoftware, tifftest::kAscii, 8, 0, {'a', 'b', 0, 'c', 'd', 'e', 'f', 0}})}),
         {{"ascii-inner-nul", ifd1}}},
        {"a DateTime of another form",
         image({with(
             {kDateTime, tifftest::kAscii, 20, 0,
              cat({Bytes{'2', '0', '2', '4', '-', '0', '1', '-', '0', '2', ' ', '0', '3', ':', '0', '4', ':', '0', '5'},
                   Bytes(1, 0)})})}),
         {{"datetime-format", ifd1}}},

        // The image and its data.
        {"no PhotometricInterpretation", image({without(tifftest::kPhotometric)}), {{"required-missing", ifd1}}},
        {"no XResolution", image({without(tifftest::kXResolution)}), {{"resolution-missing", ifd1}}},
        {"ImageWidth as ASCII",
         image({with({tifftest::kImageWidth, tifftest::kAscii, 2, '4'})}),
         {{"field-type", ifd1}}},
        {"Compression as LONG",
         image({with({tifftest::kCompression, tifftest::kLong, 1, 1})}),
         {{"field-type-unusual", ifd1}}},
        {"ImageWidth with count 2",
         image({with({tifftest::kImageWidth, tifftest::kShort, 2, 4})}),
         {{"field-count", ifd1}}},
        {"RowsPerStrip 0", image({with({tifftest::kRowsPerStrip, tifftest::kShort, 1, 0})}), {{"field-zero", ifd1}}},
        {"Compression 12345",
         image({with({tifftest::kCompression, tifftest::kShort, 1, 12345})}),
         {{"value-undefined", ifd1}}},
        {"RGB with one sample",
         image({with({tifftest::kPhotometric, tifftest::kShort, 1, 2})}),
         {{"photometric-mismatch", ifd1}}},
        // Two strips at 100 and 104, inside this file's values.
        {"strip counts that differ",
         image({with({tifftest::kStripOffsets, tifftest::kLong, 2, 0, cat({le32(100), le32(104)})})}),
         {{"data-counts-differ", ifd1}, {"data-count-geometry", ifd1}, {"data-overlap", ifd1}}},
        {"one strip where two rows a strip need two",
         image({with({tifftest::kRowsPerStrip, tifftest::kShort, 1, 1})}),
         {{"data-count-geometry", ifd1}}},
        {"a strip at offset 0",
         image({with({tifftest::kStripOffsets, tifftest::kLong, 1, 0})}),
         {{"data-offset-zero", ifd1}}},
        {"a strip of 0 bytes",
         image({with({tifftest::kStripByteCounts, tifftest::kLong, 1, 0})}),
         {{"data-empty", ifd1}}},
        {"a strip past the end",
         image({with({tifftest::kStripOffsets, tifftest::kLong, 1, 100000})}),
         {{"data-past-end", ifd1}}},
        {"a single strip running past the end: the repair mends it",
         image({with({tifftest::kStripByteCounts, tifftest::kLong, 1, 1000})}),
         {{"data-runs-past-end", ifd1, true}}},
        {"two strips that overlap",
         image({with({tifftest::kRowsPerStrip, tifftest::kShort, 1, 1}),
                with({tifftest::kStripOffsets, tifftest::kLong, 2, kTwoOverlappingStrips}),
                with({tifftest::kStripByteCounts, tifftest::kShort, 2, 8 | 4 << 16})}),
         {{"data-overlap", ifd1}}},
        {"two strips that are the same bytes",
         image({with({tifftest::kRowsPerStrip, tifftest::kShort, 1, 1}),
                with({tifftest::kStripOffsets, tifftest::kLong, 2, kTwoSameStrips}),
                with({tifftest::kStripByteCounts, tifftest::kShort, 2, 4 | 4 << 16})}),
         {{"data-shared", ifd1}}},
        {"tiles of 20 x 16",
         image({without(tifftest::kStripOffsets), without(tifftest::kStripByteCounts), without(tifftest::kRowsPerStrip),
                with({kTileWidth, tifftest::kShort, 1, 20}), with({kTileLength, tifftest::kShort, 1, 16}),
                with({kTileOffsets, tifftest::kLong, 1, kStripData}),
                with({kTileByteCounts, tifftest::kLong, 1, kStripBytes})}),
         {{"tile-size", ifd1}}},

        // Sub-IFDs.
        {"an EXIF pointer of 0", withPointer(kExifIfd, tifftest::kLong, 0), {{"subifd-pointer-zero", ifd1}}},
        {"an EXIF pointer of type SHORT", withPointer(kExifIfd, tifftest::kShort, 8), {{"subifd-pointer-type", ifd1}}},
        {"an EXIF pointer to its own IFD", withPointer(kExifIfd, tifftest::kLong, 8), {{"subifd-loop", ifd1}}},
        {"an EXIF IFD past the end", withPointer(kExifIfd, tifftest::kLong, 100000), {{"ifd-past-end", exif}}},
        // Sub-IFDs named as list names them: SubIFD alone, GPS.
        {"one SubIFD past the end", withPointer(kSubIfds, kIfdType, 100000), {{"ifd-past-end", "IFD 1 / SubIFD"}}},
        {"a GPS IFD without entries", withSubIfd(kGpsIfd, ifdOf({})), {{"ifd-empty", "IFD 1 / GPS"}}},
        {"an EXIF IFD whose entries are out of order",
         withExif(ifdOf({tifftest::entryBytes(kDateTimeOriginal, tifftest::kShort, 1, 0),
                         tifftest::entryBytes(kDateTime, tifftest::kShort, 1, 0)})),
         {{"tags-not-ascending", exif}}},
    };
}

// Fills in the placeholders that need the finished file's layout: the
// odd offset of "hello", and an array of two strip offsets after the data.
Bytes prepared(Bytes file) {
    const auto strip = static_cast<std::uint32_t>(file.size() - kStripBytes - kSpare.size());
    for (std::size_t at = 0; at + 4 <= file.size(); ++at) {
        std::uint32_t field = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24;
        if (field == kHelloOffset) return patched(file, at, le32(strip + kStripBytes + 1));
        if (field == kTwoOverlappingStrips || field == kTwoSameStrips) {
            Bytes array = cat({le32(strip), le32(field == kTwoOverlappingStrips ? strip + 4 : strip)});
            return cat({patched(file, at, le32(static_cast<std::uint32_t>(file.size()))), array});
        }
    }
    return file;
}

// What a finding says, where its words depend on the file: the missing
// offset of a file cut in its header, a type number TIFF does not define,
// the verb after "the values", a tag named by the GPS IFD it is in.
TEST(StructureCheck, MessagesSayWhatIsThere) {
    struct Message {
        const char* label;
        Bytes file;
        std::string code;
        std::string says;
    } messages[] = {
        {"a file of 4 bytes", Bytes{'I', 'I', 42, 0}, "first-ifd-zero",
         "the file ends after 4 bytes, inside the 8-byte header: the first IFD offset is missing"},
        {"first IFD offset 0", tifftest::header(0), "first-ifd-zero", "the first IFD offset is 0: the file has no IFD"},
        {"Compression of type 12803", image({with({tifftest::kCompression, 12803, 1, 1})}), "field-type",
         "Compression is of type 12803, which readers do not take for it"},
        {"text in the IFD", image({with({tifftest::kImageDescription, tifftest::kAscii, 8, 8})}), "value-overlap",
         "the values of ImageDescription in IFD 1 (offset 8, 8 bytes) overlap IFD 1 (offset 8, "},
        {"GPS tags out of order",
         withSubIfd(kGpsIfd, ifdOf({tifftest::entryBytes(2, tifftest::kShort, 1, 0),
                                   tifftest::entryBytes(1, tifftest::kShort, 1, 0)})),
         "tags-not-ascending", "entry 2 (GPSLatitudeRef (1)) follows GPSLatitude (2)"},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(m.label);
        tool::CheckReport report = tooltest::checkBytes(prepared(m.file));
        std::string said;
        for (const tool::Finding& finding : report.findings)
            if (tool::codeInfo(finding.code).name == m.code) said += finding.message + "\n";
        EXPECT_NE(said.find(m.says), std::string::npos) << said;
    }
}

TEST(StructureCheck, FindsWhatEachFileHasAndNothingElse) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        std::set<Expected> got = found(tooltest::checkBytes(prepared(c.file)));
        EXPECT_EQ(shown(got), shown(c.expected));
    }
}

// Every code is expected somewhere in the table (check-limit comes from a
// budget, in the test after it).
TEST(StructureCheck, TheTableCoversEveryCode) {
    std::set<std::string> covered = {"check-limit"};
    for (const Case& c : cases())
        for (const Expected& e : c.expected) covered.insert(e.code);
    for (std::size_t code = 0; code < tool::kCheckCodeCount; ++code)
        EXPECT_TRUE(covered.count(std::string(tool::codeInfo(static_cast<tool::CheckCode>(code)).name)))
            << tool::codeInfo(static_cast<tool::CheckCode>(code)).name;
}

TEST(StructureCheck, ABudgetReachedIsAFindingAndStopsTheWork) {
    Bytes twoIfds = withSecondIfd(ifdOf({tifftest::entryBytes(tifftest::kNewSubfileType, tifftest::kLong, 1, 1)}));
    tool::CheckBudget oneIfd;
    oneIfd.ifds = 1;
    tool::CheckReport report = tooltest::checkBytes(twoIfds, oneIfd);
    EXPECT_EQ(shown(found(report)), shown({{"check-limit", ""}}));
    EXPECT_EQ(report.ifds.size(), 1u);
}

// The value-bytes budget is spent by what each value reads: two texts of
// 20 bytes each over a budget of 20 leave the second a check-limit.
TEST(StructureCheck, TheValueBytesBudgetIsSpent) {
    std::string text(19, 'a');
    Bytes values(text.begin(), text.end());
    values.push_back(0);
    tifftest::TiffBuilder tiff;
    tiff.ifd()
        .outOfLine(tifftest::kImageDescription, tifftest::kAscii, 20, values)
        .outOfLine(tifftest::kSoftware, tifftest::kAscii, 20, values);
    tool::CheckBudget budget;
    budget.valueBytes = 20;
    std::set<Expected> got = found(tooltest::checkBytes(tiff.build(), budget));
    EXPECT_TRUE(got.count({"check-limit", ""})) << shown(got);
    budget.valueBytes = 40;
    got = found(tooltest::checkBytes(tiff.build(), budget));
    EXPECT_FALSE(got.count({"check-limit", ""})) << shown(got);
}

// A read that fails, in the IFD or in a value, is in the report, so that
// the check says the file failed rather than that it is well-formed.
class FailingFrom final : public tool::ByteSource {
public:
    FailingFrom(Bytes bytes, std::uint64_t from) : bytes_(std::move(bytes)), from_(from) {}
    std::uint64_t length() const override { return bytes_.length(); }
    bool read(std::uint64_t offset, std::size_t size, std::uint8_t* out, std::size_t& arrived) override {
        if (offset + size > from_) return false;
        return bytes_.read(offset, size, out, arrived);
    }

private:
    tool::MemoryByteSource bytes_;
    std::uint64_t from_;
};

TEST(StructureCheck, AReadThatFailsIsInTheReport) {
    const Bytes file = image({with({tifftest::kImageDescription, tifftest::kAscii, 6, kHelloOffset})});
    const Bytes bytes = prepared(file);
    tifftest::TempFile onDisk(bytes);
    const tool::ExportView view = tool::readExportView(onDisk.path(), false);
    struct Case {
        const char* label;
        std::uint64_t failsFrom;
        bool failed;
    } cases[] = {
        {"no read fails", bytes.size() + 1, false},
        {"in IFD 1", 20, true},
        {"in the values after the IFD", kCleanLink + 4 + 12 + 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FailingFrom source(bytes, c.failsFrom);
        EXPECT_EQ(tool::checkStructure(source, view).readFailed, c.failed);
    }
}

// A pointer into the main chain is a loop for a reader that follows both.
TEST(StructureCheck, ASubIfdPointerIntoTheMainChainIsNotFollowed) {
    Bytes file = withSecondIfd(ifdOf({tifftest::entryBytes(tifftest::kNewSubfileType, tifftest::kLong, 1, 1)}));
    std::uint32_t ifd2 = static_cast<std::uint32_t>(image().size());
    file = cat({cut(file, ifd2), ifdOf({tifftest::entryBytes(tifftest::kNewSubfileType, tifftest::kLong, 1, 1),
                                        tifftest::entryBytes(kExifIfd, tifftest::kLong, 1, 8)})});
    tool::CheckReport report = tooltest::checkBytes(file);
    std::set<Expected> got = found(report);
    EXPECT_TRUE(got.count({"subifd-loop", "IFD 2"})) << shown(got);
    EXPECT_EQ(report.ifds.size(), 2u);
}

// Files of several producers that libtiff's tiffinfo reads without a
// warning: no error.
TEST(StructureCheck, CleanFilesOfSeveralProducersHaveNoError) {
    const std::string shared = TAGLENS_SAMPLES_DIR "/";
    const std::string samples = TAGLENS_SOURCE_DIR "/samples/";
    for (const std::string& path :
         {samples + "description.tif", samples + "multipage.tif", samples + "scan.tif",
          shared + "exampletiffs_capitol.tif", shared + "exampletiffs_coffee.tif", shared + "exampletiffs_julia.tif",
          shared + "exampletiffs_shapes_lzw_palette.tif", shared + "exampletiffs_shapes_tiled_multi.tif",
          shared + "pillow_compression.tif", shared + "pillow_g4-multi.tiff", shared + "pillow_hopper.Lab.tif",
          shared + "pillow_multipage.tiff", shared + "pillow_separate_planar_extra_samples.tiff",
          shared + "pillow_tiff_strip_cmyk_jpeg.tif"}) {
        SCOPED_TRACE(path);
        Bytes bytes = tooltest::fileBytes(path);
        ASSERT_FALSE(bytes.empty()) << "missing test file " << path;
        tool::CheckReport report = tooltest::checkBytes(bytes);
        EXPECT_EQ(report.count(tool::Severity::kError), 0u) << shown(found(report));
    }
}

// Work bound: each file of the test data, hostile ones included, is
// checked within the default budget (65,536 IFDs, 2^20 entries and strips,
// 16 MiB of values) and ends; the findings listed stay at 20 a code.
TEST(StructureCheck, EveryFileOfTheTestDataEndsWithinTheBudget) {
    for (const tooltest::TestDataFile& file : tooltest::allTestData()) {
        SCOPED_TRACE(file.name);
        tifftest::TempFile copy(file.bytes);
        tool::ExportView view = tool::readExportView(copy.path(), false);
        if (view.state != tool::ExportState::kRead) continue;
        tool::MemoryByteSource source(file.bytes);
        tool::CheckReport report = tool::checkStructure(source, view);
        EXPECT_LE(report.findings.size(), tool::kListedPerCode * tool::kCheckCodeCount);
        EXPECT_LE(report.ifds.size(), tool::CheckBudget{}.ifds);
    }
}

}  // namespace

namespace {

// The manual's table of codes (docs/tool.md) names every code with its
// severity, and no other.
TEST(StructureCheck, TheManualTableListsEveryCodeWithItsSeverity) {
    std::ifstream readme(TAGLENS_SOURCE_DIR "/docs/tool.md");
    ASSERT_TRUE(readme) << "no docs/tool.md in " TAGLENS_SOURCE_DIR;
    std::set<std::string> documented;
    for (std::string line; std::getline(readme, line);) {
        // | `code` | severity | ...
        if (line.rfind("| `", 0) != 0) continue;
        std::size_t end = line.find('`', 3);
        std::size_t severity = line.find("| ", end) + 2;
        std::string code = line.substr(3, end - 3);
        std::string word = line.substr(severity, line.find(' ', severity) - severity);
        if (word == "error" || word == "warning") documented.insert(code + " " + word);
    }
    std::set<std::string> codes;
    for (std::size_t code = 0; code < tool::kCheckCodeCount; ++code) {
        const tool::CodeInfo& info = tool::codeInfo(static_cast<tool::CheckCode>(code));
        codes.insert(std::string(info.name) + " " + std::string(tool::severityName(info.severity)));
    }
    EXPECT_EQ(documented, codes);
}

}  // namespace
