// The table of codes, in the order of CheckCode.
#include "check/check_codes.h"

namespace tool {
namespace {

// Holds one row per check code: its stable name, severity, meaning and the rule it rests on, all
// fixed at build time. A code's numeric value is its row index, so codeInfo reaches a row without
// a search, while codeNamed goes the other way by comparing names. That index is right only while
// rows and enumerators keep the same order, which the two static_asserts test at each build.
// CheckReport::count sums findings by the severity kept here, and checkSource draws its verdict
// from those sums.
constexpr Severity E = Severity::kError;
// One finding of an E code, listed or not, makes checkSource answer kErrors, while W codes alone
// bring a checked file no further than kWarnings. Changing a row's letter therefore changes
// verdicts.
constexpr Severity W = Severity::kWarning;

// The array takes its size from its rows, so a forgotten row makes it shorter and the
// static_assert on its size can notice; with the size written out, missing rows would be filled
// with zeros instead. A new code needs its enumerator and its row at the same position. Names must
// differ from one another, since codeNamed returns the first match. The string_views point to
// literals, which live as long as the program, so a copied CodeInfo stays valid.
constexpr CodeInfo kCodes[] = {
    {CheckCode::kNotTiff, "not-tiff", E,
     "the file is not a TIFF: empty, shorter than a header, or without a TIFF's byte order and version",
     "a TIFF file starts with II or MM and 42"},
    {CheckCode::kHeaderCut, "header-cut", E,
     "the file starts as a TIFF but ends inside its header (8 bytes, 16 in BigTIFF)",
     "a TIFF file starts with an 8-byte header, a BigTIFF one with a 16-byte one"},
    {CheckCode::kFirstIfdZero, "first-ifd-zero", E, "the header's first IFD offset is 0: the file holds no image",
     "a TIFF file has at least one IFD"},
    {CheckCode::kFirstIfdInHeader, "first-ifd-in-header", E, "the first IFD starts inside the header (8 bytes, 16 in BigTIFF)",
     "the IFD may be anywhere after the header"},
    {CheckCode::kIfdPastEnd, "ifd-past-end", E, "an IFD (or a sub-IFD) starts at or past the end of the file",
     "an IFD offset points to an IFD in the file"},
    {CheckCode::kIfdCut, "ifd-cut", E, "the end of the file cuts an IFD: its entries or its link are not all there",
     "an IFD is a count, 12 bytes per entry and a 4-byte link (in BigTIFF 8, 20 and 8)"},
    {CheckCode::kIfdOddOffset, "ifd-odd-offset", W, "an IFD starts at an odd offset",
     "an IFD begins on a word boundary"},
    {CheckCode::kIfdEmpty, "ifd-empty", E, "an IFD has no entries", "an IFD has at least one entry"},
    {CheckCode::kIfdLoop, "ifd-loop", E, "the chain links back to an IFD already in it, so a naive reader loops",
     "the last IFD's link is 0"},
    {CheckCode::kIfdOverlap, "ifd-overlap", E, "two IFDs share bytes, or an IFD overlaps the header",
     "the parts of a file do not overlap"},
    {CheckCode::kTagsNotAscending, "tags-not-ascending", W, "an IFD's entries are not sorted by tag",
     "entries are sorted in ascending order by tag"},
    {CheckCode::kTagRepeated, "tag-repeated", E,
     "a field readers use to read the image appears twice in one IFD with different values: readers that take the "
     "first and readers that take the last see different images",
     "each tag appears once in an IFD"},
    {CheckCode::kTagRepeatedBenign, "tag-repeated-benign", W,
     "a tag appears twice in one IFD with equal values, or a field that does not change how the image is read "
     "(two ImageDescriptions) does",
     "each tag appears once in an IFD"},
    {CheckCode::kTypeUnknown, "type-unknown", W,
     "an entry has a field type TIFF does not define, so its size is unknown",
     "readers skip fields of an unexpected type"},
    {CheckCode::kCountZero, "count-zero", W, "an entry holds no values (count 0)", "count is the number of values"},
    {CheckCode::kCountTooLarge, "count-too-large", E, "an entry's count needs more bytes than the whole file has",
     "the values lie in the file"},
    {CheckCode::kValuePastEnd, "value-past-end", E, "an entry's values start or run past the end of the file",
     "the value offset points to the values in the file"},
    {CheckCode::kValueOddOffset, "value-odd-offset", W, "an entry's values start at an odd offset",
     "the value offset is an even number"},
    {CheckCode::kValueOverlap, "value-overlap", E,
     "an entry's values share bytes with the header, an IFD, another value or image data",
     "the parts of a file do not overlap"},
    {CheckCode::kValueShared, "value-shared", W,
     "the values of two entries of different tags are the same bytes, so a change to one changes the other",
     "each entry has its own values"},
    {CheckCode::kAsciiNoNul, "ascii-no-nul", W, "an ASCII value does not end with a NUL",
     "the last byte of an ASCII value is NUL"},
    {CheckCode::kAsciiInnerNul, "ascii-inner-nul", W, "an ASCII value has a NUL before other text",
     "an ASCII value is NUL-terminated text"},
    {CheckCode::kAsciiPadded, "ascii-padded", W, "an ASCII value ends with more than one NUL",
     "the count of an ASCII value includes its one NUL"},
    {CheckCode::kDateTimeFormat, "datetime-format", W, "DateTime is not \"YYYY:MM:DD HH:MM:SS\"",
     "DateTime is 20 bytes: YYYY:MM:DD HH:MM:SS and a NUL"},
    {CheckCode::kRequiredMissing, "required-missing", E,
     "an image lacks a field readers need: ImageWidth, ImageLength, PhotometricInterpretation, strip or tile "
     "offsets and byte counts",
     "baseline images have these fields"},
    {CheckCode::kResolutionMissing, "resolution-missing", W, "an image has no XResolution or YResolution",
     "baseline images have XResolution and YResolution"},
    {CheckCode::kFieldType, "field-type", E, "a field the image depends on has a type readers cannot take for it",
     "each field has the types its description names"},
    {CheckCode::kFieldTypeUnusual, "field-type-unusual", W,
     "a field has a type of the right kind but not the one TIFF 6.0 names (e.g. Compression as LONG)",
     "each field has the types its description names"},
    {CheckCode::kFieldCount, "field-count", E, "a field has a count its meaning does not allow",
     "each field's description gives its count"},
    {CheckCode::kFieldZero, "field-zero", E,
     "ImageWidth, ImageLength, RowsPerStrip, TileWidth, TileLength, SamplesPerPixel or BitsPerSample is 0",
     "these are counts of pixels, rows or bits"},
    {CheckCode::kValueUndefined, "value-undefined", W,
     "SubfileType, Compression, PhotometricInterpretation, PlanarConfiguration or ResolutionUnit has a value "
     "no TIFF standard defines",
     "each of these fields lists its values"},
    {CheckCode::kPhotometricMismatch, "photometric-mismatch", E,
     "PhotometricInterpretation disagrees with SamplesPerPixel",
     "RGB has 3 or more samples; palette colour has 1 sample"},
    {CheckCode::kColorMapMismatch, "colormap-mismatch", E,
     "a ColorMap in an image that is not palette colour, or a palette-colour image without one",
     "palette-colour images, and only they, have a ColorMap"},
    {CheckCode::kTileSize, "tile-size", W, "TileWidth or TileLength is not a multiple of 16",
     "TileWidth and TileLength are multiples of 16"},
    {CheckCode::kDataCountsDiffer, "data-counts-differ", E,
     "StripOffsets and StripByteCounts (or TileOffsets and TileByteCounts) have different counts",
     "there is one byte count for each strip or tile"},
    {CheckCode::kDataCountGeometry, "data-count-geometry", E,
     "the number of strips or tiles differs from what the image size, RowsPerStrip or the tile size, "
     "SamplesPerPixel and PlanarConfiguration imply",
     "StripsPerImage = floor((ImageLength + RowsPerStrip - 1) / RowsPerStrip), per plane"},
    {CheckCode::kDataOffsetZero, "data-offset-zero", E, "a strip or tile with bytes starts at offset 0, in the header",
     "image data lies after the header"},
    {CheckCode::kDataEmpty, "data-empty", W, "a strip or tile has a byte count of 0",
     "a byte count is the number of bytes in the strip after compression"},
    {CheckCode::kDataPastEnd, "data-past-end", E, "a strip or tile starts at or past the end of the file",
     "the offsets point to image data in the file"},
    {CheckCode::kDataRunsPastEnd, "data-runs-past-end", E, "a strip or tile starts in the file but runs past its end",
     "the byte counts give the bytes of each strip in the file"},
    {CheckCode::kDataOverlap, "data-overlap", E, "a strip or tile shares bytes with another, the header or an IFD",
     "the parts of a file do not overlap"},
    {CheckCode::kDataShared, "data-shared", W, "two strips or tiles are the same bytes (same offset and byte count)",
     "each strip or tile has its own data"},
    {CheckCode::kDataShort, "data-short", E,
     "an uncompressed strip or tile has fewer bytes than its rows need: the image is cut or its size fields are "
     "wrong",
     "an uncompressed row is ImageWidth x SamplesPerPixel x BitsPerSample bits, padded to a byte"},
    {CheckCode::kDataLong, "data-long", W, "an uncompressed strip or tile has more bytes than its rows need",
     "an uncompressed row is ImageWidth x SamplesPerPixel x BitsPerSample bits, padded to a byte"},
    {CheckCode::kSubIfdPointerZero, "subifd-pointer-zero", E, "an EXIF, GPS, Interoperability or SubIFDs pointer is 0",
     "the pointer is the offset of the sub-IFD"},
    {CheckCode::kSubIfdPointerType, "subifd-pointer-type", E,
     "an EXIF, GPS, Interoperability or SubIFDs pointer is not of type LONG or IFD",
     "the pointer's type is LONG (or IFD, TIFF Technical Note 1)"},
    {CheckCode::kSubIfdPointerIfdType, "subifd-pointer-ifd-type", W,
     "an EXIF, GPS or Interoperability pointer is of type IFD, where the format names LONG",
     "these pointers are LONG; IFD is SubIFDs' type (TIFF Technical Note 1)"},
    {CheckCode::kSubIfdLoop, "subifd-loop", E, "a sub-IFD pointer leads into the main chain or back into its own path",
     "a sub-IFD is a directory of its own"},
    {CheckCode::kCheckLimit, "check-limit", W,
     "the file has more IFDs, entries, strips or value bytes than a check visits; the rest is not checked",
     "(the tool's own bound on hostile files)"},
};

// Divides the bytes of the table by those of one row to get the number of rows. kCheckCodeCount is
// the value of kCheckLimit plus 1, so kCheckLimit has to stay the last enumerator: a code put
// after it would not be counted, and CheckReport::counts would have no slot for it. The count
// alone cannot tell two swapped rows.
static_assert(sizeof kCodes / sizeof kCodes[0] == kCheckCodeCount, "one row per code");

// Compares each row's own code with its index, so a row moved or inserted at the wrong place gives
// false. Being constexpr, it can be run by the compiler in the static_assert that follows.
constexpr bool rowsInCodeOrder() {
    // The bound is the number of codes, not of rows. Were the table shorter, the loop would read
    // past its end, which a constant expression may not do, so that too would stop the build.
    for (std::size_t i = 0; i < kCheckCodeCount; ++i)
        if (static_cast<std::size_t>(kCodes[i].code) != i) return false;
    return true;
}
// Two swapped neighbours have the right count but fail here: with rows 4 and 5 exchanged, row 4
// holds code 5 and the loop returns false at i = 4. Without this test, codeInfo would give one
// code the name and severity of another.
static_assert(rowsInCodeOrder(), "row i describes code i");

}  // namespace

// A direct index with no bounds test: `code` must be an enumerator, or a number below
// kCheckCodeCount cast to one, as in CheckReport::count. The reference is to the constant table,
// so it stays valid for the whole run.
const CodeInfo& codeInfo(CheckCode code) { return kCodes[static_cast<std::size_t>(code)]; }

// Goes from a stable name back to its code by trying the rows in turn. The match is exact, so
// "ifd-loop" is found, but "IFD-loop" and "ifd" are not.
std::optional<CheckCode> codeNamed(std::string_view name) {
    for (const CodeInfo& info : kCodes)
        if (info.name == name) return info.code;
    // Unknown names end here, and so does an empty one, since no row has an empty name.
    return std::nullopt;
}

// Whatever is not kError reads as "warning", so a third severity would need its own case here.
std::string_view severityName(Severity severity) { return severity == Severity::kError ? "error" : "warning"; }

}  // namespace tool
