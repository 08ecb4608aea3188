// The tag and field type name tables.
#include "tiff/tiff_names.h"

#include <algorithm>
#include <iterator>

namespace tool {
namespace {

struct NamedNumber {
    std::uint32_t number;
    std::string_view name;
};

// Sorted by number, for the binary search below.
constexpr NamedNumber kTagNames[] = {
    // TIFF 6.0 baseline and extension tags.
    {254, "NewSubfileType"},
    {255, "SubfileType"},
    {256, "ImageWidth"},
    {257, "ImageLength"},
    {258, "BitsPerSample"},
    {259, "Compression"},
    {262, "PhotometricInterpretation"},
    {263, "Threshholding"},
    {264, "CellWidth"},
    {265, "CellLength"},
    {266, "FillOrder"},
    {269, "DocumentName"},
    {270, "ImageDescription"},
    {271, "Make"},
    {272, "Model"},
    {273, "StripOffsets"},
    {274, "Orientation"},
    {277, "SamplesPerPixel"},
    {278, "RowsPerStrip"},
    {279, "StripByteCounts"},
    {280, "MinSampleValue"},
    {281, "MaxSampleValue"},
    {282, "XResolution"},
    {283, "YResolution"},
    {284, "PlanarConfiguration"},
    {285, "PageName"},
    {286, "XPosition"},
    {287, "YPosition"},
    {288, "FreeOffsets"},
    {289, "FreeByteCounts"},
    {290, "GrayResponseUnit"},
    {291, "GrayResponseCurve"},
    {292, "T4Options"},
    {293, "T6Options"},
    {296, "ResolutionUnit"},
    {297, "PageNumber"},
    {301, "TransferFunction"},
    {305, "Software"},
    {306, "DateTime"},
    {315, "Artist"},
    {316, "HostComputer"},
    {317, "Predictor"},
    {318, "WhitePoint"},
    {319, "PrimaryChromaticities"},
    {320, "ColorMap"},
    {321, "HalftoneHints"},
    {322, "TileWidth"},
    {323, "TileLength"},
    {324, "TileOffsets"},
    {325, "TileByteCounts"},
    {330, "SubIFDs"},
    {332, "InkSet"},
    {333, "InkNames"},
    {334, "NumberOfInks"},
    {336, "DotRange"},
    {337, "TargetPrinter"},
    {338, "ExtraSamples"},
    {339, "SampleFormat"},
    {340, "SMinSampleValue"},
    {341, "SMaxSampleValue"},
    {342, "TransferRange"},
    {347, "JPEGTables"},
    {512, "JPEGProc"},
    {513, "JPEGInterchangeFormat"},
    {514, "JPEGInterchangeFormatLength"},
    {515, "JPEGRestartInterval"},
    {517, "JPEGLosslessPredictors"},
    {518, "JPEGPointTransforms"},
    {519, "JPEGQTables"},
    {520, "JPEGDCTables"},
    {521, "JPEGACTables"},
    {529, "YCbCrCoefficients"},
    {530, "YCbCrSubSampling"},
    {531, "YCbCrPositioning"},
    {532, "ReferenceBlackWhite"},
    // Common private tags.
    {700, "XMP"},
    {33432, "Copyright"},
    {33550, "ModelPixelScaleTag"},
    {33723, "IPTC"},
    {33922, "ModelTiepointTag"},
    {34264, "ModelTransformationTag"},
    {34377, "Photoshop"},
    {34665, "ExifIFD"},
    {34675, "ICCProfile"},
    {34735, "GeoKeyDirectoryTag"},
    {34736, "GeoDoubleParamsTag"},
    {34737, "GeoAsciiParamsTag"},
    {34853, "GPSIFD"},
    {40965, "InteroperabilityIFD"},
};

// TIFF 6.0 field types, and IFD from the TIFF technical notes.
constexpr NamedNumber kTypeNames[] = {
    {1, "BYTE"},   {2, "ASCII"},     {3, "SHORT"},  {4, "LONG"},  {5, "RATIONAL"},
    {6, "SBYTE"},  {7, "UNDEFINED"}, {8, "SSHORT"}, {9, "SLONG"}, {10, "SRATIONAL"},
    {11, "FLOAT"}, {12, "DOUBLE"},   {13, "IFD"},   {16, "LONG8"}, {17, "SLONG8"}, {18, "IFD8"},
};

template <std::size_t N>
constexpr bool sortedByNumber(const NamedNumber (&table)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (table[i - 1].number >= table[i].number) return false;
    return true;
}
static_assert(sortedByNumber(kTagNames), "kTagNames must stay sorted for lookUp");
static_assert(sortedByNumber(kTypeNames), "kTypeNames must stay sorted for lookUp");

template <std::size_t N>
std::string_view lookUp(const NamedNumber (&table)[N], std::uint32_t number) {
    auto found = std::lower_bound(std::begin(table), std::end(table), number,
                                  [](const NamedNumber& entry, std::uint32_t n) { return entry.number < n; });
    return found != std::end(table) && found->number == number ? found->name : std::string_view{};
}

}  // namespace

std::string_view tagName(std::uint32_t tag) { return lookUp(kTagNames, tag); }
std::string_view typeName(std::uint32_t type) { return lookUp(kTypeNames, type); }

}  // namespace tool
