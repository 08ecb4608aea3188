// The image rules. Each field is judged on the last entry of its tag, the
// one the library's own reading keeps. A field of a type readers cannot
// take is reported and then treated as unknown, so one bad field gives one
// finding, not a cascade.
#include "check/image_check.h"

#include <fmt/core.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "tiff/tiff_fields.h"
#include "tiff/tiff_names.h"

namespace tool {
namespace {

// Judges the fields of one image IFD and then the strips or tiles they place in the file. The
// constructor picks one entry per known tag, judgeField marks those whose type and count can be
// used, and the later rules read values through field() and value(), which give nothing for the
// rest. So the judging has to run first. checkData ends by adding regions to the report, from
// which overlaps are found. Findings, read budget and region budget live in the shared
// CheckContext, so what one image spends is gone for the next.
constexpr std::uint32_t kNoRowsPerStrip = 0xFFFFFFFF;  // the default: the image is one strip
constexpr std::uint32_t kTileMultiple = 16;
constexpr std::uint32_t kChunky = 1;
constexpr std::uint32_t kPlanar = 2;
constexpr std::uint32_t kPaletteColour = 3;
constexpr std::uint32_t kRgb = 2;
constexpr std::uint32_t kYCbCr = 6;
// Also bounds the shift that works out a ColorMap's size in checkValues.
constexpr std::uint32_t kLargestPaletteBits = 16;

// Compression schemes of TIFF 6.0, its technical notes and the common
// extensions (Deflate, JBIG, JPEG 2000, LZMA, Zstandard, WebP, JPEG XL,
// the camera and DNG schemes).
constexpr std::uint32_t kKnownCompressions[] = {
    1,     2,     3,     4,     5,     6,     7,     8,     9,     10,    32766, 32767, 32769,
    32770, 32771, 32772, 32773, 32809, 32867, 32895, 32896, 32897, 32898, 32908, 32909, 32946,
    32947, 33003, 33004, 33005, 34661, 34676, 34677, 34692, 34712, 34713, 34715, 34718, 34719,
    34720, 34887, 34892, 34925, 34926, 34927, 34933, 34934, 50000, 50001, 50002, 52546, 65000};
// PhotometricInterpretation: TIFF 6.0 (0-6, 8), TIFF-F and ITU Lab (9, 10),
// LogL and LogLuv, DNG's CFA and LinearRaw.
constexpr std::uint32_t kKnownPhotometrics[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 32803, 32844, 32845, 34892};

template <std::size_t N>
bool isOneOf(std::uint32_t value, const std::uint32_t (&known)[N]) {
    return std::find(std::begin(known), std::end(known), value) != std::end(known);
}

enum class Kind { kInteger, kRational };

struct FieldRule {
    std::uint16_t tag;
    Kind kind;
    bool shortAllowed;  // the types TIFF 6.0 names: SHORT and/or LONG, or RATIONAL
    bool longAllowed;
    // When false, the count may be anything from 1 up; judgeField reports 0 either way.
    bool single;  // count 1
    bool nonZero;
};

// A row's index is also the index into fields_ and usable_, and each tag may have one row only,
// since field() and present() stop at the first match. Order is otherwise free, though
// judgeField's findings come out in it. Read the BitsPerSample row as: SHORT is the named type,
// LONG is not, several values are fine, 0 is not.
constexpr FieldRule kFieldRules[] = {
    {tiff::kNewSubfileType, Kind::kInteger, false, true, true, false},
    {tiff::kSubfileType, Kind::kInteger, true, false, true, false},
    {tiff::kImageWidth, Kind::kInteger, true, true, true, true},
    {tiff::kImageLength, Kind::kInteger, true, true, true, true},
    {tiff::kBitsPerSample, Kind::kInteger, true, false, false, true},
    {tiff::kCompression, Kind::kInteger, true, false, true, false},
    {tiff::kPhotometric, Kind::kInteger, true, false, true, false},
    {tiff::kStripOffsets, Kind::kInteger, true, true, false, false},
    {tiff::kSamplesPerPixel, Kind::kInteger, true, false, true, true},
    {tiff::kRowsPerStrip, Kind::kInteger, true, true, true, true},
    {tiff::kStripByteCounts, Kind::kInteger, true, true, false, false},
    {tiff::kXResolution, Kind::kRational, false, false, true, false},
    {tiff::kYResolution, Kind::kRational, false, false, true, false},
    {tiff::kPlanarConfiguration, Kind::kInteger, true, false, true, false},
    {tiff::kResolutionUnit, Kind::kInteger, true, false, true, false},
    {tiff::kTileWidth, Kind::kInteger, true, true, true, true},
    {tiff::kTileLength, Kind::kInteger, true, true, true, true},
    {tiff::kTileOffsets, Kind::kInteger, true, true, false, false},
    {tiff::kTileByteCounts, Kind::kInteger, true, true, false, false},
    {tiff::kColorMap, Kind::kInteger, true, false, false, false},
};

// Whether readers take `type` for a field of `rule`: exactly (the type
// TIFF 6.0 names), as a near kind (another unsigned integer; a number for
// a rational), or not at all.
enum class TypeFit { kNamed, kTolerated, kWrong };

// BigTIFF adds LONG8 to the types of the strip and tile arrays.
bool isDataArray(std::uint16_t tag) {
    // Only these may be LONG8 without a warning; ImageWidth as LONG8 in a BigTIFF is tolerated,
    // and so reported as unusual.
    return tag == tiff::kStripOffsets || tag == tiff::kStripByteCounts || tag == tiff::kTileOffsets ||
           tag == tiff::kTileByteCounts;
}

// Sorts a type into three: kNamed brings no finding, kTolerated a warning while the field stays in
// use, kWrong an error and a field treated as unknown. Compression as SHORT is kNamed, as LONG
// kTolerated, as ASCII kWrong.
TypeFit typeFit(const FieldRule& rule, std::uint16_t type, const Layout& layout) {
    if (rule.kind == Kind::kRational) {
        if (type == tiff::kRational) return TypeFit::kNamed;
        bool number = type == tiff::kShort || type == tiff::kLong || type == tiff::kSRational || type == tiff::kFloat ||
                      type == tiff::kDouble;
        return number ? TypeFit::kTolerated : TypeFit::kWrong;
    }
    if ((type == tiff::kShort && rule.shortAllowed) || (type == tiff::kLong && rule.longAllowed))
        return TypeFit::kNamed;
    // LONG8 belongs to BigTIFF, so in a classic file it ends as kWrong.
    const bool long8 = type == tiff::kLong8 && layout.bigTiff;
    if (long8 && isDataArray(rule.tag)) return TypeFit::kNamed;
    // Signed integers are left out, so an SLONG width is kWrong.
    bool unsignedInteger = type == tiff::kByte || type == tiff::kShort || type == tiff::kLong || long8;
    return unsignedInteger ? TypeFit::kTolerated : TypeFit::kWrong;
}

std::string fieldName(std::uint16_t tag) { return std::string(tagName(tag)); }

class ImageCheck {
public:
    // Keeps pointers into ifd.raw.entries, so the IFD must outlive this object and its entries
    // must not move. Entries whose tag has no rule are passed over.
    ImageCheck(CheckContext& context, const ImageIfd& ifd) : context_(context), ifd_(ifd) {
        for (const RawEntry& entry : ifd.raw.entries) {
            // A later entry of the same tag overwrites the earlier pointer: with ImageWidth at
            // entries 0 and 5, entry 5 is the one judged.
            for (std::size_t r = 0; r < std::size(kFieldRules); ++r)
                if (kFieldRules[r].tag == entry.tag) fields_[r] = &entry;  // the last one counts
        }
    }

    void run() {
        // Fills usable_ for all rows before the rules that compare fields. Without it, value()
        // would answer nullopt each time and the rules on values would find nothing.
        for (std::size_t r = 0; r < std::size(kFieldRules); ++r) judgeField(r);
        checkRequired();
        checkValues();
        // An IFD with both kinds of offsets gets both checked, so that the
        // strip the repair would mend is never passed over.
        if (present(tiff::kStripOffsets)) checkData(false);
        if (present(tiff::kTileOffsets)) checkData(true);
    }

private:
    // Gives the entry to read from: null when the tag is absent, was refused by judgeField or has
    // no rule. present() asks only whether the entry is there.
    const RawEntry* field(std::uint16_t tag) const {
        for (std::size_t r = 0; r < std::size(kFieldRules); ++r)
            if (kFieldRules[r].tag == tag) return usable_[r] ? fields_[r] : nullptr;
        return nullptr;
    }
    // True for a field with a wrong type or no values too, so that checkRequired does not call a
    // badly typed field missing as well.
    bool present(std::uint16_t tag) const {
        for (std::size_t r = 0; r < std::size(kFieldRules); ++r)
            if (kFieldRules[r].tag == tag) return fields_[r] != nullptr;
        return false;
    }
    Where at(const RawEntry& entry) const {
        return {ifd_.name, entry.tag, entry.position, entry.layout.entrySize()};
    }

    // The field's first value, when it is usable and an integer (a LONG8
    // past 32 bits reads as the largest LONG).
    std::optional<std::uint32_t> value(std::uint16_t tag) {
        const RawEntry* entry = field(tag);
        if (entry == nullptr || entry->count == 0) return std::nullopt;
        const std::uint32_t size = elementSize(*entry);
        // Turns away types of unknown size and 8-byte types other than LONG8, such as RATIONAL.
        if (size == 0 || (size > 4 && entry->type != tiff::kLong8)) return std::nullopt;
        // Reads one element, however long the array. A value outside the entry's field counts
        // against the value budget, so this can come back short, which then gives nullopt.
        ValueBytes bytes = context_.readValue(*entry, size);
        if (bytes.bytes.size() < size) return std::nullopt;
        // The clamp has to come before the cast: a LONG8 of 4,294,967,297 would otherwise wrap to
        // 1.
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(unsignedElement(bytes, entry->type, 0), UINT32_MAX));
    }

    void judgeField(std::size_t r) {
        const RawEntry* entry = fields_[r];
        if (entry == nullptr) return;
        const FieldRule& rule = kFieldRules[r];
        std::string name = fieldName(rule.tag);
        TypeFit fit = typeFit(rule, entry->type, entry->layout);
        if (fit == TypeFit::kWrong) {
            context_.add(CheckCode::kFieldType, [&] {
                return Described{at(*entry), fmt::format("{} is of type {}, which readers do not take for it", name,
                                                         typeText(entry->type))};
            });
            return;
        }
        if (fit == TypeFit::kTolerated)
            context_.add(CheckCode::kFieldTypeUnusual, [&] {
                return Described{at(*entry),
                                 fmt::format("{} is of type {}; TIFF 6.0 names {}", name, typeText(entry->type),
                                             rule.kind == Kind::kRational            ? "RATIONAL"
                                             : rule.shortAllowed && rule.longAllowed ? "SHORT or LONG"
                                             : rule.shortAllowed                     ? "SHORT"
                                                                                     : "LONG")};
            });
        if ((rule.single && entry->count != 1) || entry->count == 0) {
            context_.add(CheckCode::kFieldCount, [&] {
                return Described{at(*entry), fmt::format("{} has count {}; it takes {}", name, grouped(entry->count),
                                                         rule.single ? "1" : "at least 1")};
            });
            // A wrong count of 3 still leaves a first value to work with; 0 leaves none, so the
            // field stays unusable.
            if (entry->count == 0) return;
        }
        // Must come before the zero test, since value() goes through field(), which looks at this
        // flag.
        usable_[r] = true;
        if (rule.nonZero) {
            std::optional<std::uint32_t> v = value(rule.tag);
            if (v && *v == 0)
                context_.add(CheckCode::kFieldZero, [&] {
                    return Described{at(*entry), fmt::format("{} is 0", name)};
                });
        }
    }

    void checkRequired() {
        // TileWidth counts as a sign of tiles only when there is no StripOffsets. An IFD with none
        // of these fields is asked for the strip fields.
        const bool tiled = present(tiff::kTileOffsets) || (present(tiff::kTileWidth) && !present(tiff::kStripOffsets));
        std::vector<std::uint16_t> required = {tiff::kImageWidth, tiff::kImageLength, tiff::kPhotometric};
        if (tiled) {
            required.insert(required.end(),
                            {tiff::kTileWidth, tiff::kTileLength, tiff::kTileOffsets, tiff::kTileByteCounts});
        } else {
            required.insert(required.end(), {tiff::kStripOffsets, tiff::kStripByteCounts});
        }
        std::string missing;
        for (std::uint16_t tag : required)
            if (!present(tag)) missing += (missing.empty() ? "" : ", ") + fieldName(tag);
        if (!missing.empty())
            context_.add(CheckCode::kRequiredMissing, [&] {
                return Described{{ifd_.name, {}, ifd_.raw.offset, {}}, fmt::format("{} has no {}", ifd_.name, missing)};
            });
        std::string noResolution;
        for (std::uint16_t tag : {tiff::kXResolution, tiff::kYResolution})
            if (!present(tag)) noResolution += (noResolution.empty() ? "" : " or ") + fieldName(tag);
        if (!noResolution.empty())
            context_.add(CheckCode::kResolutionMissing, [&] {
                return Described{{ifd_.name, {}, ifd_.raw.offset, {}},
                                 fmt::format("{} has no {}", ifd_.name, noResolution)};
            });
    }

    // Call it only with a tag whose value() just gave a number: field(tag) is dereferenced without
    // a test when the finding is listed.
    void undefinedValue(std::uint16_t tag, std::uint32_t v) {
        context_.add(CheckCode::kValueUndefined, [&] {
            return Described{at(*field(tag)),
                             fmt::format("{} is {}, a value no TIFF standard defines", fieldName(tag), v)};
        });
    }

    void checkValues() {
        if (auto v = value(tiff::kSubfileType); v && (*v < 1 || *v > 3)) undefinedValue(tiff::kSubfileType, *v);
        if (auto v = value(tiff::kCompression); v && !isOneOf(*v, kKnownCompressions))
            undefinedValue(tiff::kCompression, *v);
        if (auto v = value(tiff::kPlanarConfiguration); v && *v != kChunky && *v != kPlanar)
            undefinedValue(tiff::kPlanarConfiguration, *v);
        if (auto v = value(tiff::kResolutionUnit); v && (*v < 1 || *v > 3)) undefinedValue(tiff::kResolutionUnit, *v);
        std::optional<std::uint32_t> photometric = value(tiff::kPhotometric);
        // Ends the rules below as well, the ColorMap's size included.
        if (!photometric) return;
        if (!isOneOf(*photometric, kKnownPhotometrics)) undefinedValue(tiff::kPhotometric, *photometric);
        // A missing or unusable SamplesPerPixel counts as 1, the default in TIFF, so an RGB image
        // without the field is reported below.
        const std::uint32_t samples = value(tiff::kSamplesPerPixel).value_or(1);
        const RawEntry* where = field(tiff::kPhotometric);
        if ((*photometric == kRgb || *photometric == kYCbCr) && samples < 3)
            context_.add(CheckCode::kPhotometricMismatch, [&] {
                return Described{
                    at(*where),
                    fmt::format("PhotometricInterpretation {} ({}) needs 3 samples per pixel; SamplesPerPixel is {}",
                                *photometric, *photometric == kRgb ? "RGB" : "YCbCr", samples)};
            });
        if (*photometric == kPaletteColour) {
            if (!present(tiff::kColorMap))
                context_.add(CheckCode::kPhotometricMismatch, [&] {
                    return Described{at(*where), "PhotometricInterpretation 3 (palette colour) has no ColorMap"};
                });
            if (samples != 1)
                context_.add(CheckCode::kPhotometricMismatch, [&] {
                    return Described{
                        at(*where),
                        fmt::format("PhotometricInterpretation 3 (palette colour) takes 1 sample per pixel; "
                                    "SamplesPerPixel is {}",
                                    samples)};
                });
        }
        const RawEntry* colorMap = field(tiff::kColorMap);
        std::optional<std::uint32_t> bits = value(tiff::kBitsPerSample);
        if (colorMap && bits && *bits >= 1 && *bits <= kLargestPaletteBits) {
            // Three tables, for red, green and blue, of 2^bits values each: 8 bits need 3 x 256 =
            // 768, 16 bits need 196,608.
            std::uint64_t expected = 3ull << *bits;
            if (colorMap->count != expected)
                context_.add(CheckCode::kFieldCount, [&] {
                    return Described{at(*colorMap),
                                     fmt::format("ColorMap has {}; {} bits per sample need 3 x 2^{} = {}",
                                                 counted(colorMap->count, "value"), *bits, *bits, grouped(expected))};
                });
        }
    }

    // The values of a strip or tile array, up to the region budget.
    std::vector<std::uint64_t> arrayValues(const RawEntry& entry) {
        // The budget is what the images checked so far have left, so the array is cut to that many
        // values before it is read, whatever count the file claims.
        std::size_t wanted = std::min<std::size_t>(entry.count, context_.budget().dataRegions);
        if (wanted < entry.count)
            context_.limitReached(
                fmt::format("more strips or tiles than a check reads ({})", grouped(context_.bounds().dataRegions)));
        // Not 0 as long as the entry came from field(): for these arrays typeFit lets only integer
        // types through, and the division below relies on that.
        const std::uint32_t size = elementSize(entry);
        ValueBytes bytes = context_.readValue(entry, wanted * size);
        // Fewer values may arrive than were asked for, after a failed read or a spent budget. A
        // part of an element is dropped: 10 bytes of LONG give 2 values.
        std::size_t arrived = bytes.bytes.size() / size;
        std::vector<std::uint64_t> values(arrived);
        for (std::size_t i = 0; i < arrived; ++i) values[i] = unsignedElement(bytes, entry.type, i);
        return values;
    }

    // How many strips or tiles the geometry implies, when it is known.
    std::optional<std::uint64_t> expectedCount(bool tiled) {
        std::optional<std::uint32_t> width = value(tiff::kImageWidth), length = value(tiff::kImageLength);
        if (!width || !length || *width == 0 || *length == 0) return std::nullopt;
        // Separate planes store each sample's pieces apart, so the count is multiplied by
        // SamplesPerPixel; in chunky images it is not.
        std::uint64_t planes = value(tiff::kPlanarConfiguration).value_or(kChunky) == kPlanar
                                   ? value(tiff::kSamplesPerPixel).value_or(1)
                                   : 1;
        if (tiled) {
            std::optional<std::uint32_t> tileWidth = value(tiff::kTileWidth), tileLength = value(tiff::kTileLength);
            if (!tileWidth || !tileLength || *tileWidth == 0 || *tileLength == 0) return std::nullopt;
            // Rounded up, since a partly filled tile at an edge is still a tile: 1,000 x 700 in
            // tiles of 256 x 256 gives 4 across and 3 down, so 12, or 36 with 3 separate planes.
            std::uint64_t across = (std::uint64_t{*width} + *tileWidth - 1) / *tileWidth;
            std::uint64_t down = (std::uint64_t{*length} + *tileLength - 1) / *tileLength;
            return across * down * planes;
        }
        // Absent and unreadable differ: an absent RowsPerStrip takes the default, an unreadable
        // one becomes 0 and ends the estimate instead of being taken for one strip.
        std::uint32_t rows = present(tiff::kRowsPerStrip) ? value(tiff::kRowsPerStrip).value_or(0) : kNoRowsPerStrip;
        if (rows == 0) return std::nullopt;
        // Also rounded up: 100 rows in strips of 8 give 107 / 8 = 13. With the default the sum
        // would wrap in 32 bits; in 64 bits the result is 1 strip per plane.
        return (std::uint64_t{*length} + rows - 1) / rows * planes;
    }

    // Says in words what expectedCount worked from. Planes are not named: 100 rows in strips of 8
    // with 3 separate planes need 39, not 13.
    std::string geometryText(bool tiled) {
        if (tiled)
            return fmt::format("an image of {} x {} in tiles of {} x {}", grouped(value(tiff::kImageWidth).value_or(0)),
                               grouped(value(tiff::kImageLength).value_or(0)),
                               grouped(value(tiff::kTileWidth).value_or(0)),
                               grouped(value(tiff::kTileLength).value_or(0)));
        if (!present(tiff::kRowsPerStrip))
            return fmt::format("ImageLength {} in one strip", grouped(value(tiff::kImageLength).value_or(0)));
        return fmt::format("ImageLength {} in strips of {} rows", grouped(value(tiff::kImageLength).value_or(0)),
                           grouped(value(tiff::kRowsPerStrip).value_or(0)));
    }

    // Goes from the fields of one layout to its pieces: first the tile sizes, then the two arrays
    // against each other and the geometry, then each piece against the file.
    void checkData(bool tiled) {
        if (tiled) {
            std::optional<std::uint32_t> tileWidth = value(tiff::kTileWidth), tileLength = value(tiff::kTileLength);
            for (std::uint16_t tag : {tiff::kTileWidth, tiff::kTileLength}) {
                const std::optional<std::uint32_t> size = tag == tiff::kTileWidth ? tileWidth : tileLength;
                // A size of 0 passes, as 0 % 16 is 0; judgeField has its own finding for it,
                // field-zero.
                if (size && *size % kTileMultiple != 0)
                    context_.add(CheckCode::kTileSize, [&] {
                        return Described{at(*field(tag)),
                                         fmt::format("{} is {}, not a multiple of 16", fieldName(tag), grouped(*size))};
                    });
            }
        }
        const std::uint16_t offsetsTag = tiled ? tiff::kTileOffsets : tiff::kStripOffsets;
        const std::uint16_t countsTag = tiled ? tiff::kTileByteCounts : tiff::kStripByteCounts;
        const char* piece = tiled ? "tile" : "strip";
        const RawEntry* offsets = field(offsetsTag);
        const RawEntry* counts = field(countsTag);
        // Without offsets there is nothing to place. Absent byte counts do not end the check,
        // since starts can be judged alone.
        if (offsets == nullptr) return;
        if (counts && counts->count != offsets->count)
            context_.add(CheckCode::kDataCountsDiffer, [&] {
                return Described{at(*counts),
                                 fmt::format("{} has {}, {} {}", fieldName(offsetsTag), counted(offsets->count, "value"),
                                             fieldName(countsTag), grouped(counts->count))};
            });
        if (std::optional<std::uint64_t> expected = expectedCount(tiled); expected && *expected != offsets->count)
            context_.add(CheckCode::kDataCountGeometry, [&] {
                return Described{at(*offsets),
                                 fmt::format("{} has {}; {} needs {}", fieldName(offsetsTag),
                                             counted(offsets->count, "value"), geometryText(tiled), grouped(*expected))};
            });

        std::vector<std::uint64_t> starts = arrayValues(*offsets);
        std::vector<std::uint64_t> sizes = counts ? arrayValues(*counts) : std::vector<std::uint64_t>{};
        const std::uint64_t fileLength = context_.fileLength();
        const std::uint64_t total = offsets->count;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::uint64_t start = starts[i];
            // The size is unknown when the byte counts are absent, fewer than the offsets or cut
            // by a budget; the piece's start is still judged.
            const std::optional<std::uint64_t> size =
                i < sizes.size() ? std::optional<std::uint64_t>(sizes[i]) : std::nullopt;
            const Where where{ifd_.name, offsetsTag, start, size};
            const std::string which = fmt::format("{} {} of {}", piece, grouped(i + 1), grouped(total));
            // The one strip the repair would shorten.
            const bool mends = ifd_.repairMendsItsStrip && i == 0;
            // A piece without bytes occupies nothing, so its offset is not judged, not even when
            // it is 0 or past the end.
            if (size && *size == 0) {
                context_.add(CheckCode::kDataEmpty, [&] {
                    return Described{where, fmt::format("{} has a byte count of 0", which)};
                });
                continue;
            }
            if (start == 0)
                context_.add(CheckCode::kDataOffsetZero, [&] {
                    return Described{where, fmt::format("{} starts at offset 0, in the header", which)};
                });
            // The first offset after the last byte counts too: 500 in a file of 500 bytes. Moving
            // on to the next piece here also keeps fileLength - start above 0 in the steps below.
            if (start >= fileLength) {
                // The pointer is null when the code is not selected or already has its 20 listed,
                // so there may be no finding to mark.
                if (Finding* f = context_.add(CheckCode::kDataPastEnd, [&] {
                        return Described{
                            where, fmt::format("{} starts past the end of the file: offset {}, file {} bytes", which,
                                               grouped(start), grouped(fileLength))};
                    }))
                    f->fixable = mends;
                // Kept apart from the budget of placed regions, so that the
                // check itself visits what it always did.
                if (size && context_.report().regionsPastEnd.size() < context_.bounds().dataRegions) {
                    context_.report().regionsPastEnd.push_back({RegionKind::kImageData, start, 0, ifd_.index,
                                                                offsetsTag, static_cast<std::uint32_t>(i + 1), *size});
                }
                continue;
            }
            if (!size) continue;
            // Compared by subtraction because start + size could overflow 64 bits. With a file of
            // 500 bytes, start 400 and size 150, the test is 150 > 100 and the piece is reported.
            if (*size > fileLength - start) {
                if (Finding* f = context_.add(CheckCode::kDataRunsPastEnd, [&] {
                        return Described{
                            where,
                            fmt::format("{} runs past the end of the file: offset {} + {} bytes = {}, file {} bytes",
                                        which, grouped(start), grouped(*size), grouped(addOrMax(start, *size)),
                                        grouped(fileLength))};
                    }))
                    f->fixable = mends;
            }
            // A piece at offset 0 already has its finding and would overlap the header as a
            // region. Once the budget is spent, pieces are still judged but no longer placed.
            if (start != 0 && context_.budget().dataRegions > 0) {
                --context_.budget().dataRegions;
                // For 400 + 150 in a file of 500 bytes, 100 lie in the file and 50 go to pastEnd.
                const std::uint64_t inFile = std::min(*size, fileLength - start);
                context_.report().regions.push_back({RegionKind::kImageData, start, inFile, ifd_.index, offsetsTag,
                                                     static_cast<std::uint32_t>(i + 1), *size - inFile});
            }
        }
    }

    CheckContext& context_;
    const ImageIfd& ifd_;
    const RawEntry* fields_[std::size(kFieldRules)] = {};
    // True once judgeField has accepted the type and found at least one value; a count above 1 in
    // a single-value field is reported but does not prevent it.
    bool usable_[std::size(kFieldRules)] = {};
};

}  // namespace

// Uses a fresh object per IFD, so no field of one image is taken for another's; only the context
// carries on.
void checkImage(CheckContext& context, const ImageIfd& ifd) { ImageCheck(context, ifd).run(); }

// Looks through the same table, so a tag given a row there is known here without another change.
bool hasFieldRule(std::uint16_t tag) {
    return std::any_of(std::begin(kFieldRules), std::end(kFieldRules),
                       [tag](const FieldRule& rule) { return rule.tag == tag; });
}

}  // namespace tool
