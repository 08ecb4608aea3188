// The one table of tag names, and the names of field types and of the
// values of enumerated tags, written from the standards:
//   TIFF Revision 6.0 (1992), with the TIFF Technical Notes and the
//     Adobe PageMaker 6.0 and Photoshop supplements (SubIFDs, ClipPath,
//     Indexed, JPEGTables, OPIProxy, the IFD type, the floating-point
//     predictor), RFC 2301 (TIFF-F/FX) and the XMP standard (tag 700);
//   Exif 2.32 (CIPA DC-008-2019): the tags of its TIFF IFD, EXIF IFD, GPS
//     IFD and Interoperability IFD, with DCF's RelatedImage tags, and the
//     TIFF/EP (ISO 12234-2) tags cameras write in IFD 0;
//   DNG 1.6.0.0 (2020);
//   GeoTIFF 1.1 (OGC 19-008r4);
//   and the private tags files carry most: IPTC-NAA (33723), Photoshop's
//     image resources (34377), the ICC profile (34675), GDAL's metadata and
//     no-data value (42112, 42113), Microsoft's XP* texts, rating and
//     padding, PrintIM and Photoshop's layer data.
// Names are the standards' own, in one word; where a standard has renamed a
// tag (Exif 2.3's PhotographicSensitivity for ISOSpeedRatings) the newer
// name is used. Value names are short forms of the standards' wording, and
// only values a standard names are named.
#include "tiff/tiff_names.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

namespace tool {
namespace {

using tiff::TagSpace;

// Turns the numbers found in a TIFF file (tags, field types and the values of enumerated tags)
// into text, using constant tables that are sorted by key and searched by bisection. Tag lookups
// try the numbering of the IFD at hand and then fall back to TIFF's. Value lookups first test a
// bitmap built from the value table, then find the tag's run of rows and match the value against
// each, either whole or by bits. Compile-time checks hold the tables in the order the searches
// need, so a misplaced row stops the build. Unknown numbers give empty text or the bare number.
struct TagName {
    TagSpace space;
    // Sixteen bits hold any tag number a TIFF entry can carry. Lookups take 32-bit numbers, so
    // comparisons widen this field and leave the caller's number uncut.
    std::uint16_t number;
    // Views a string literal, so a name handed out by a lookup stays valid for the whole run and
    // needs no copy.
    std::string_view name;
};

// These three short names keep the rows of the tables readable. TagSpace declares its enumerators
// in the order TIFF, GPS, Interoperability, and that order is the first sort key of both tables,
// so the blocks of rows have to follow it.
constexpr TagSpace T = TagSpace::kTiff;
constexpr TagSpace G = TagSpace::kGps;
constexpr TagSpace I = TagSpace::kInteroperability;

// Sorted by numbering and number, for the binary search below.
constexpr TagName kTagNames[] = {
    // TIFF 6.0: baseline and extensions, TIFF-F/FX, the supplements.
    {T, 254, "NewSubfileType"},
    {T, 255, "SubfileType"},
    {T, 256, "ImageWidth"},
    {T, 257, "ImageLength"},
    {T, 258, "BitsPerSample"},
    {T, 259, "Compression"},
    {T, 262, "PhotometricInterpretation"},
    {T, 263, "Threshholding"},
    {T, 264, "CellWidth"},
    {T, 265, "CellLength"},
    {T, 266, "FillOrder"},
    {T, 269, "DocumentName"},
    {T, 270, "ImageDescription"},
    {T, 271, "Make"},
    {T, 272, "Model"},
    {T, 273, "StripOffsets"},
    {T, 274, "Orientation"},
    {T, 277, "SamplesPerPixel"},
    {T, 278, "RowsPerStrip"},
    {T, 279, "StripByteCounts"},
    {T, 280, "MinSampleValue"},
    {T, 281, "MaxSampleValue"},
    {T, 282, "XResolution"},
    {T, 283, "YResolution"},
    {T, 284, "PlanarConfiguration"},
    {T, 285, "PageName"},
    {T, 286, "XPosition"},
    {T, 287, "YPosition"},
    {T, 288, "FreeOffsets"},
    {T, 289, "FreeByteCounts"},
    {T, 290, "GrayResponseUnit"},
    {T, 291, "GrayResponseCurve"},
    {T, 292, "T4Options"},
    {T, 293, "T6Options"},
    {T, 296, "ResolutionUnit"},
    {T, 297, "PageNumber"},
    {T, 301, "TransferFunction"},
    {T, 305, "Software"},
    {T, 306, "DateTime"},
    {T, 315, "Artist"},
    {T, 316, "HostComputer"},
    {T, 317, "Predictor"},
    {T, 318, "WhitePoint"},
    {T, 319, "PrimaryChromaticities"},
    {T, 320, "ColorMap"},
    {T, 321, "HalftoneHints"},
    {T, 322, "TileWidth"},
    {T, 323, "TileLength"},
    {T, 324, "TileOffsets"},
    {T, 325, "TileByteCounts"},
    {T, 326, "BadFaxLines"},
    {T, 327, "CleanFaxData"},
    {T, 328, "ConsecutiveBadFaxLines"},
    {T, 330, "SubIFDs"},
    {T, 332, "InkSet"},
    {T, 333, "InkNames"},
    {T, 334, "NumberOfInks"},
    {T, 336, "DotRange"},
    {T, 337, "TargetPrinter"},
    {T, 338, "ExtraSamples"},
    {T, 339, "SampleFormat"},
    {T, 340, "SMinSampleValue"},
    {T, 341, "SMaxSampleValue"},
    {T, 342, "TransferRange"},
    {T, 343, "ClipPath"},
    {T, 344, "XClipPathUnits"},
    {T, 345, "YClipPathUnits"},
    {T, 346, "Indexed"},
    {T, 347, "JPEGTables"},
    {T, 351, "OPIProxy"},
    {T, 400, "GlobalParametersIFD"},
    {T, 401, "ProfileType"},
    {T, 402, "FaxProfile"},
    {T, 403, "CodingMethods"},
    {T, 404, "VersionYear"},
    {T, 405, "ModeNumber"},
    {T, 433, "Decode"},
    {T, 434, "DefaultImageColor"},
    {T, 512, "JPEGProc"},
    {T, 513, "JPEGInterchangeFormat"},
    {T, 514, "JPEGInterchangeFormatLength"},
    {T, 515, "JPEGRestartInterval"},
    {T, 517, "JPEGLosslessPredictors"},
    {T, 518, "JPEGPointTransforms"},
    {T, 519, "JPEGQTables"},
    {T, 520, "JPEGDCTables"},
    {T, 521, "JPEGACTables"},
    {T, 529, "YCbCrCoefficients"},
    {T, 530, "YCbCrSubSampling"},
    {T, 531, "YCbCrPositioning"},
    {T, 532, "ReferenceBlackWhite"},
    {T, 559, "StripRowCounts"},
    {T, 700, "XMP"},
    {T, 18246, "Rating"},
    {T, 18249, "RatingPercent"},
    {T, 32781, "ImageID"},
    // TIFF/EP, Exif, GeoTIFF and the private tags.
    {T, 33421, "CFARepeatPatternDim"},
    {T, 33422, "CFAPattern"},
    {T, 33423, "BatteryLevel"},
    {T, 33432, "Copyright"},
    {T, 33434, "ExposureTime"},
    {T, 33437, "FNumber"},
    {T, 33550, "ModelPixelScaleTag"},
    {T, 33723, "IPTC"},
    {T, 33922, "ModelTiepointTag"},
    {T, 34264, "ModelTransformationTag"},
    {T, 34377, "Photoshop"},
    {T, 34665, "ExifIFD"},
    {T, 34675, "ICCProfile"},
    {T, 34732, "ImageLayer"},
    {T, 34735, "GeoKeyDirectoryTag"},
    {T, 34736, "GeoDoubleParamsTag"},
    {T, 34737, "GeoAsciiParamsTag"},
    {T, 34850, "ExposureProgram"},
    {T, 34852, "SpectralSensitivity"},
    {T, 34853, "GPSIFD"},
    {T, 34855, "PhotographicSensitivity"},
    {T, 34856, "OECF"},
    {T, 34857, "Interlace"},
    {T, 34858, "TimeZoneOffset"},
    {T, 34859, "SelfTimerMode"},
    {T, 34864, "SensitivityType"},
    {T, 34865, "StandardOutputSensitivity"},
    {T, 34866, "RecommendedExposureIndex"},
    {T, 34867, "ISOSpeed"},
    {T, 34868, "ISOSpeedLatitudeyyy"},
    {T, 34869, "ISOSpeedLatitudezzz"},
    {T, 36864, "ExifVersion"},
    {T, 36867, "DateTimeOriginal"},
    {T, 36868, "DateTimeDigitized"},
    {T, 36880, "OffsetTime"},
    {T, 36881, "OffsetTimeOriginal"},
    {T, 36882, "OffsetTimeDigitized"},
    {T, 37121, "ComponentsConfiguration"},
    {T, 37122, "CompressedBitsPerPixel"},
    {T, 37377, "ShutterSpeedValue"},
    {T, 37378, "ApertureValue"},
    {T, 37379, "BrightnessValue"},
    {T, 37380, "ExposureBiasValue"},
    {T, 37381, "MaxApertureValue"},
    {T, 37382, "SubjectDistance"},
    {T, 37383, "MeteringMode"},
    {T, 37384, "LightSource"},
    {T, 37385, "Flash"},
    {T, 37386, "FocalLength"},
    {T, 37387, "FlashEnergy"},
    {T, 37388, "SpatialFrequencyResponse"},
    {T, 37389, "Noise"},
    {T, 37390, "FocalPlaneXResolution"},
    {T, 37391, "FocalPlaneYResolution"},
    {T, 37392, "FocalPlaneResolutionUnit"},
    {T, 37393, "ImageNumber"},
    {T, 37394, "SecurityClassification"},
    {T, 37395, "ImageHistory"},
    {T, 37396, "SubjectArea"},
    {T, 37397, "ExposureIndex"},
    {T, 37398, "TIFFEPStandardID"},
    {T, 37399, "SensingMethod"},
    {T, 37500, "MakerNote"},
    {T, 37510, "UserComment"},
    {T, 37520, "SubSecTime"},
    {T, 37521, "SubSecTimeOriginal"},
    {T, 37522, "SubSecTimeDigitized"},
    {T, 37724, "ImageSourceData"},
    {T, 37888, "Temperature"},
    {T, 37889, "Humidity"},
    {T, 37890, "Pressure"},
    {T, 37891, "WaterDepth"},
    {T, 37892, "Acceleration"},
    {T, 37893, "CameraElevationAngle"},
    {T, 40091, "XPTitle"},
    {T, 40092, "XPComment"},
    {T, 40093, "XPAuthor"},
    {T, 40094, "XPKeywords"},
    {T, 40095, "XPSubject"},
    {T, 40960, "FlashpixVersion"},
    {T, 40961, "ColorSpace"},
    {T, 40962, "PixelXDimension"},
    {T, 40963, "PixelYDimension"},
    {T, 40964, "RelatedSoundFile"},
    {T, 40965, "InteroperabilityIFD"},
    {T, 41483, "FlashEnergy"},
    {T, 41484, "SpatialFrequencyResponse"},
    {T, 41486, "FocalPlaneXResolution"},
    {T, 41487, "FocalPlaneYResolution"},
    {T, 41488, "FocalPlaneResolutionUnit"},
    {T, 41492, "SubjectLocation"},
    {T, 41493, "ExposureIndex"},
    {T, 41495, "SensingMethod"},
    {T, 41728, "FileSource"},
    {T, 41729, "SceneType"},
    {T, 41730, "CFAPattern"},
    {T, 41985, "CustomRendered"},
    {T, 41986, "ExposureMode"},
    {T, 41987, "WhiteBalance"},
    {T, 41988, "DigitalZoomRatio"},
    {T, 41989, "FocalLengthIn35mmFilm"},
    {T, 41990, "SceneCaptureType"},
    {T, 41991, "GainControl"},
    {T, 41992, "Contrast"},
    {T, 41993, "Saturation"},
    {T, 41994, "Sharpness"},
    {T, 41995, "DeviceSettingDescription"},
    {T, 41996, "SubjectDistanceRange"},
    {T, 42016, "ImageUniqueID"},
    {T, 42032, "CameraOwnerName"},
    {T, 42033, "BodySerialNumber"},
    {T, 42034, "LensSpecification"},
    {T, 42035, "LensMake"},
    {T, 42036, "LensModel"},
    {T, 42037, "LensSerialNumber"},
    {T, 42080, "CompositeImage"},
    {T, 42081, "SourceImageNumberOfCompositeImage"},
    {T, 42082, "SourceExposureTimesOfCompositeImage"},
    {T, 42112, "GDAL_METADATA"},
    {T, 42113, "GDAL_NODATA"},
    {T, 42240, "Gamma"},
    {T, 50341, "PrintIM"},
    // DNG 1.6.
    {T, 50706, "DNGVersion"},
    {T, 50707, "DNGBackwardVersion"},
    {T, 50708, "UniqueCameraModel"},
    {T, 50709, "LocalizedCameraModel"},
    {T, 50710, "CFAPlaneColor"},
    {T, 50711, "CFALayout"},
    {T, 50712, "LinearizationTable"},
    {T, 50713, "BlackLevelRepeatDim"},
    {T, 50714, "BlackLevel"},
    {T, 50715, "BlackLevelDeltaH"},
    {T, 50716, "BlackLevelDeltaV"},
    {T, 50717, "WhiteLevel"},
    {T, 50718, "DefaultScale"},
    {T, 50719, "DefaultCropOrigin"},
    {T, 50720, "DefaultCropSize"},
    {T, 50721, "ColorMatrix1"},
    {T, 50722, "ColorMatrix2"},
    {T, 50723, "CameraCalibration1"},
    {T, 50724, "CameraCalibration2"},
    {T, 50725, "ReductionMatrix1"},
    {T, 50726, "ReductionMatrix2"},
    {T, 50727, "AnalogBalance"},
    {T, 50728, "AsShotNeutral"},
    {T, 50729, "AsShotWhiteXY"},
    {T, 50730, "BaselineExposure"},
    {T, 50731, "BaselineNoise"},
    {T, 50732, "BaselineSharpness"},
    {T, 50733, "BayerGreenSplit"},
    {T, 50734, "LinearResponseLimit"},
    {T, 50735, "CameraSerialNumber"},
    {T, 50736, "LensInfo"},
    {T, 50737, "ChromaBlurRadius"},
    {T, 50738, "AntiAliasStrength"},
    {T, 50739, "ShadowScale"},
    {T, 50740, "DNGPrivateData"},
    {T, 50741, "MakerNoteSafety"},
    {T, 50778, "CalibrationIlluminant1"},
    {T, 50779, "CalibrationIlluminant2"},
    {T, 50780, "BestQualityScale"},
    {T, 50781, "RawDataUniqueID"},
    {T, 50827, "OriginalRawFileName"},
    {T, 50828, "OriginalRawFileData"},
    {T, 50829, "ActiveArea"},
    {T, 50830, "MaskedAreas"},
    {T, 50831, "AsShotICCProfile"},
    {T, 50832, "AsShotPreProfileMatrix"},
    {T, 50833, "CurrentICCProfile"},
    {T, 50834, "CurrentPreProfileMatrix"},
    {T, 50879, "ColorimetricReference"},
    {T, 50931, "CameraCalibrationSignature"},
    {T, 50932, "ProfileCalibrationSignature"},
    {T, 50933, "ExtraCameraProfiles"},
    {T, 50934, "AsShotProfileName"},
    {T, 50935, "NoiseReductionApplied"},
    {T, 50936, "ProfileName"},
    {T, 50937, "ProfileHueSatMapDims"},
    {T, 50938, "ProfileHueSatMapData1"},
    {T, 50939, "ProfileHueSatMapData2"},
    {T, 50940, "ProfileToneCurve"},
    {T, 50941, "ProfileEmbedPolicy"},
    {T, 50942, "ProfileCopyright"},
    {T, 50964, "ForwardMatrix1"},
    {T, 50965, "ForwardMatrix2"},
    {T, 50966, "PreviewApplicationName"},
    {T, 50967, "PreviewApplicationVersion"},
    {T, 50968, "PreviewSettingsName"},
    {T, 50969, "PreviewSettingsDigest"},
    {T, 50970, "PreviewColorSpace"},
    {T, 50971, "PreviewDateTime"},
    {T, 50972, "RawImageDigest"},
    {T, 50973, "OriginalRawFileDigest"},
    {T, 50974, "SubTileBlockSize"},
    {T, 50975, "RowInterleaveFactor"},
    {T, 50981, "ProfileLookTableDims"},
    {T, 50982, "ProfileLookTableData"},
    {T, 51008, "OpcodeList1"},
    {T, 51009, "OpcodeList2"},
    {T, 51022, "OpcodeList3"},
    {T, 51041, "NoiseProfile"},
    {T, 51089, "OriginalDefaultFinalSize"},
    {T, 51090, "OriginalBestQualityFinalSize"},
    {T, 51091, "OriginalDefaultCropSize"},
    {T, 51107, "ProfileHueSatMapEncoding"},
    {T, 51108, "ProfileLookTableEncoding"},
    {T, 51109, "BaselineExposureOffset"},
    {T, 51110, "DefaultBlackRender"},
    {T, 51111, "NewRawImageDigest"},
    {T, 51112, "RawToPreviewGain"},
    {T, 51125, "DefaultUserCrop"},
    {T, 51177, "DepthFormat"},
    {T, 51178, "DepthNear"},
    {T, 51179, "DepthFar"},
    {T, 51180, "DepthUnits"},
    {T, 51181, "DepthMeasureType"},
    {T, 51182, "EnhanceParams"},
    {T, 52525, "ProfileGainTableMap"},
    {T, 52526, "SemanticName"},
    {T, 52528, "SemanticInstanceID"},
    {T, 52529, "CalibrationIlluminant3"},
    {T, 52530, "CameraCalibration3"},
    {T, 52531, "ColorMatrix3"},
    {T, 52532, "ForwardMatrix3"},
    {T, 52533, "IlluminantData1"},
    {T, 52534, "IlluminantData2"},
    {T, 52535, "IlluminantData3"},
    {T, 52536, "MaskSubArea"},
    {T, 52537, "ProfileHueSatMapData3"},
    {T, 52538, "ReductionMatrix3"},
    {T, 52543, "RGBTables"},
    {T, 59932, "Padding"},
    // Exif 2.32's GPS IFD.
    {G, 0, "GPSVersionID"},
    {G, 1, "GPSLatitudeRef"},
    {G, 2, "GPSLatitude"},
    {G, 3, "GPSLongitudeRef"},
    {G, 4, "GPSLongitude"},
    {G, 5, "GPSAltitudeRef"},
    {G, 6, "GPSAltitude"},
    {G, 7, "GPSTimeStamp"},
    {G, 8, "GPSSatellites"},
    {G, 9, "GPSStatus"},
    {G, 10, "GPSMeasureMode"},
    {G, 11, "GPSDOP"},
    {G, 12, "GPSSpeedRef"},
    {G, 13, "GPSSpeed"},
    {G, 14, "GPSTrackRef"},
    {G, 15, "GPSTrack"},
    {G, 16, "GPSImgDirectionRef"},
    {G, 17, "GPSImgDirection"},
    {G, 18, "GPSMapDatum"},
    {G, 19, "GPSDestLatitudeRef"},
    {G, 20, "GPSDestLatitude"},
    {G, 21, "GPSDestLongitudeRef"},
    {G, 22, "GPSDestLongitude"},
    {G, 23, "GPSDestBearingRef"},
    {G, 24, "GPSDestBearing"},
    {G, 25, "GPSDestDistanceRef"},
    {G, 26, "GPSDestDistance"},
    {G, 27, "GPSProcessingMethod"},
    {G, 28, "GPSAreaInformation"},
    {G, 29, "GPSDateStamp"},
    {G, 30, "GPSDifferential"},
    {G, 31, "GPSHPositioningError"},
    // Exif 2.32's Interoperability IFD, and DCF's tags in it.
    {I, 1, "InteroperabilityIndex"},
    {I, 2, "InteroperabilityVersion"},
    {I, 4096, "RelatedImageFileFormat"},
    {I, 4097, "RelatedImageWidth"},
    {I, 4098, "RelatedImageLength"},
};

// TIFF 6.0's field types, IFD from the SubIFDs note, and BigTIFF's.
struct TypeName {
    // As wide as the number typeName takes, so the search compares the two without any conversion.
    std::uint32_t number;
    std::string_view name;
};
// The numbers have a gap: 14 and 15 are absent, so a position in the table cannot be worked out
// from the type number and typeName has to search. A new type goes in at its sorted place, or the
// check below fails.
constexpr TypeName kTypeNames[] = {
    {1, "BYTE"},   {2, "ASCII"},     {3, "SHORT"},  {4, "LONG"},  {5, "RATIONAL"},
    {6, "SBYTE"},  {7, "UNDEFINED"}, {8, "SSHORT"}, {9, "SLONG"}, {10, "SRATIONAL"},
    {11, "FLOAT"}, {12, "DOUBLE"},   {13, "IFD"},   {16, "LONG8"}, {17, "SLONG8"},
    {18, "IFD8"},
};

// A named value: with `mask` 0 the whole value; otherwise a field of bits,
// named when the value's bits under the mask are `value`. A tag's bit
// names are joined in the order they stand here.
struct ValueName {
    // The first sort key, needed because numbers repeat between numberings: the rows for tag 5
    // belong to GPS, and a TIFF tag 5 must not pick them up.
    TagSpace space;
    // All rows of one tag stand next to each other, since valueRows returns them as one range and
    // longestMeaning adds up a tag's bit names row by row.
    std::uint16_t tag;
    // May cover more than one bit. Flash's mask 0x06 takes two bits as one field, with names for
    // 0x04 and 0x06, so a value whose field is 0x02 gets no name from it.
    std::uint32_t mask;
    // For a row with a mask, this must have no bits outside the mask, because it is compared with
    // the value after masking and could not match otherwise. Zero is a usable field value: Flash's
    // row with mask 0x01 and value 0x00 gives "not fired".
    std::uint32_t value;
    // The length counts towards kLongestMeaning, which is worked out from the table, so a longer
    // name needs no constant changed by hand.
    std::string_view name;
};

// Sorted by numbering and tag.
constexpr ValueName kValueNames[] = {
    // TIFF 6.0.
    {T, 254, 0x1, 0x1, "reduced-resolution image"},
    {T, 254, 0x2, 0x2, "page of a multi-page image"},
    {T, 254, 0x4, 0x4, "transparency mask"},
    {T, 255, 0, 1, "full-resolution image"},
    {T, 255, 0, 2, "reduced-resolution image"},
    {T, 255, 0, 3, "page of a multi-page image"},
    {T, 259, 0, 1, "none"},
    {T, 259, 0, 2, "CCITT RLE"},
    {T, 259, 0, 3, "CCITT Group 3"},
    {T, 259, 0, 4, "CCITT Group 4"},
    {T, 259, 0, 5, "LZW"},
    {T, 259, 0, 6, "old-style JPEG"},
    {T, 259, 0, 7, "JPEG"},
    {T, 259, 0, 8, "Deflate"},
    {T, 259, 0, 9, "JBIG B&W"},
    {T, 259, 0, 10, "JBIG color"},
    {T, 259, 0, 32773, "PackBits"},
    {T, 259, 0, 32946, "Deflate"},
    {T, 259, 0, 34892, "lossy JPEG"},
    {T, 262, 0, 0, "WhiteIsZero"},
    {T, 262, 0, 1, "BlackIsZero"},
    {T, 262, 0, 2, "RGB"},
    {T, 262, 0, 3, "palette"},
    {T, 262, 0, 4, "transparency mask"},
    {T, 262, 0, 5, "separated (CMYK)"},
    {T, 262, 0, 6, "YCbCr"},
    {T, 262, 0, 8, "CIELab"},
    {T, 262, 0, 9, "ICCLab"},
    {T, 262, 0, 10, "ITULab"},
    {T, 262, 0, 32803, "CFA"},
    {T, 262, 0, 34892, "LinearRaw"},
    {T, 262, 0, 51177, "depth"},
    {T, 263, 0, 1, "no dithering or halftoning"},
    {T, 263, 0, 2, "ordered dither or halftone"},
    {T, 263, 0, 3, "randomized process"},
    {T, 266, 0, 1, "high bit first"},
    {T, 266, 0, 2, "low bit first"},
    {T, 274, 0, 1, "top-left"},
    {T, 274, 0, 2, "top-right"},
    {T, 274, 0, 3, "bottom-right"},
    {T, 274, 0, 4, "bottom-left"},
    {T, 274, 0, 5, "left-top"},
    {T, 274, 0, 6, "right-top"},
    {T, 274, 0, 7, "right-bottom"},
    {T, 274, 0, 8, "left-bottom"},
    {T, 284, 0, 1, "chunky"},
    {T, 284, 0, 2, "planar"},
    {T, 290, 0, 1, "tenths"},
    {T, 290, 0, 2, "hundredths"},
    {T, 290, 0, 3, "thousandths"},
    {T, 290, 0, 4, "ten-thousandths"},
    {T, 290, 0, 5, "hundred-thousandths"},
    {T, 296, 0, 1, "none"},
    {T, 296, 0, 2, "inch"},
    {T, 296, 0, 3, "centimetre"},
    {T, 317, 0, 1, "none"},
    {T, 317, 0, 2, "horizontal differencing"},
    {T, 317, 0, 3, "floating point"},
    {T, 332, 0, 1, "CMYK"},
    {T, 332, 0, 2, "not CMYK"},
    {T, 338, 0, 0, "unspecified"},
    {T, 338, 0, 1, "associated alpha"},
    {T, 338, 0, 2, "unassociated alpha"},
    {T, 339, 0, 1, "unsigned integer"},
    {T, 339, 0, 2, "signed integer"},
    {T, 339, 0, 3, "floating point"},
    {T, 339, 0, 4, "undefined"},
    {T, 531, 0, 1, "centered"},
    {T, 531, 0, 2, "co-sited"},
    // Exif 2.32.
    {T, 34850, 0, 0, "not defined"},
    {T, 34850, 0, 1, "manual"},
    {T, 34850, 0, 2, "normal program"},
    {T, 34850, 0, 3, "aperture priority"},
    {T, 34850, 0, 4, "shutter priority"},
    {T, 34850, 0, 5, "creative program"},
    {T, 34850, 0, 6, "action program"},
    {T, 34850, 0, 7, "portrait mode"},
    {T, 34850, 0, 8, "landscape mode"},
    {T, 34864, 0, 0, "unknown"},
    {T, 34864, 0, 1, "standard output sensitivity"},
    {T, 34864, 0, 2, "recommended exposure index"},
    {T, 34864, 0, 3, "ISO speed"},
    {T, 34864, 0, 4, "standard output sensitivity and recommended exposure index"},
    {T, 34864, 0, 5, "standard output sensitivity and ISO speed"},
    {T, 34864, 0, 6, "recommended exposure index and ISO speed"},
    {T, 34864, 0, 7, "standard output sensitivity, recommended exposure index and ISO speed"},
    {T, 37383, 0, 0, "unknown"},
    {T, 37383, 0, 1, "average"},
    {T, 37383, 0, 2, "center-weighted average"},
    {T, 37383, 0, 3, "spot"},
    {T, 37383, 0, 4, "multi-spot"},
    {T, 37383, 0, 5, "pattern"},
    {T, 37383, 0, 6, "partial"},
    {T, 37383, 0, 255, "other"},
    {T, 37384, 0, 0, "unknown"},
    {T, 37384, 0, 1, "daylight"},
    {T, 37384, 0, 2, "fluorescent"},
    {T, 37384, 0, 3, "tungsten"},
    {T, 37384, 0, 4, "flash"},
    {T, 37384, 0, 9, "fine weather"},
    {T, 37384, 0, 10, "cloudy weather"},
    {T, 37384, 0, 11, "shade"},
    {T, 37384, 0, 12, "daylight fluorescent"},
    {T, 37384, 0, 13, "day white fluorescent"},
    {T, 37384, 0, 14, "cool white fluorescent"},
    {T, 37384, 0, 15, "white fluorescent"},
    {T, 37384, 0, 16, "warm white fluorescent"},
    {T, 37384, 0, 17, "standard light A"},
    {T, 37384, 0, 18, "standard light B"},
    {T, 37384, 0, 19, "standard light C"},
    {T, 37384, 0, 20, "D55"},
    {T, 37384, 0, 21, "D65"},
    {T, 37384, 0, 22, "D75"},
    {T, 37384, 0, 23, "D50"},
    {T, 37384, 0, 24, "ISO studio tungsten"},
    {T, 37384, 0, 255, "other"},
    {T, 37385, 0x01, 0x00, "not fired"},
    {T, 37385, 0x01, 0x01, "fired"},
    {T, 37385, 0x06, 0x04, "return light not detected"},
    {T, 37385, 0x06, 0x06, "return light detected"},
    {T, 37385, 0x18, 0x08, "compulsory firing"},
    {T, 37385, 0x18, 0x10, "compulsory suppression"},
    {T, 37385, 0x18, 0x18, "auto mode"},
    {T, 37385, 0x20, 0x20, "no flash function"},
    {T, 37385, 0x40, 0x40, "red-eye reduction"},
    {T, 40961, 0, 1, "sRGB"},
    {T, 40961, 0, 0xFFFF, "uncalibrated"},
    {T, 41488, 0, 1, "none"},
    {T, 41488, 0, 2, "inch"},
    {T, 41488, 0, 3, "centimetre"},
    {T, 41495, 0, 1, "not defined"},
    {T, 41495, 0, 2, "one-chip color area sensor"},
    {T, 41495, 0, 3, "two-chip color area sensor"},
    {T, 41495, 0, 4, "three-chip color area sensor"},
    {T, 41495, 0, 5, "color sequential area sensor"},
    {T, 41495, 0, 7, "trilinear sensor"},
    {T, 41495, 0, 8, "color sequential linear sensor"},
    {T, 41985, 0, 0, "normal process"},
    {T, 41985, 0, 1, "custom process"},
    {T, 41986, 0, 0, "auto exposure"},
    {T, 41986, 0, 1, "manual exposure"},
    {T, 41986, 0, 2, "auto bracket"},
    {T, 41987, 0, 0, "auto"},
    {T, 41987, 0, 1, "manual"},
    {T, 41990, 0, 0, "standard"},
    {T, 41990, 0, 1, "landscape"},
    {T, 41990, 0, 2, "portrait"},
    {T, 41990, 0, 3, "night scene"},
    {T, 41991, 0, 0, "none"},
    {T, 41991, 0, 1, "low gain up"},
    {T, 41991, 0, 2, "high gain up"},
    {T, 41991, 0, 3, "low gain down"},
    {T, 41991, 0, 4, "high gain down"},
    {T, 41992, 0, 0, "normal"},
    {T, 41992, 0, 1, "soft"},
    {T, 41992, 0, 2, "hard"},
    {T, 41993, 0, 0, "normal"},
    {T, 41993, 0, 1, "low saturation"},
    {T, 41993, 0, 2, "high saturation"},
    {T, 41994, 0, 0, "normal"},
    {T, 41994, 0, 1, "soft"},
    {T, 41994, 0, 2, "hard"},
    {T, 41996, 0, 0, "unknown"},
    {T, 41996, 0, 1, "macro"},
    {T, 41996, 0, 2, "close view"},
    {T, 41996, 0, 3, "distant view"},
    {G, 5, 0, 0, "above sea level"},
    {G, 5, 0, 1, "below sea level"},
};

// Serves kTagNames only. TypeName has no numbering and ValueName calls its number `tag`, so those
// two tables are checked with a key and a function of their own.
constexpr auto byNumber = [](const auto& entry) { return std::make_tuple(entry.space, entry.number); };

// Compares the keys of neighbouring rows, which is enough to prove the whole table ordered. The
// test is strict, so two equal keys fail just as a wrong order does. Being constexpr, it runs
// inside the static_asserts below and costs nothing at run time.
template <typename Row, std::size_t N, typename Key>
constexpr bool sorted(const Row (&table)[N], Key key) {
    // Starts at 1 because each step looks back one row; a table of a single row passes without a
    // comparison.
    for (std::size_t i = 1; i < N; ++i)
        if (!(key(table[i - 1]) < key(table[i]))) return false;
    return true;
}
// lookUpTag bisects this table, and on an unsorted one it could miss a name that is there. The
// same number may still stand once in each numbering, as 1 does for GPS and for Interoperability,
// because the key includes both.
static_assert(sorted(kTagNames, byNumber), "kTagNames must stay sorted and hold each number once");
// typeName's search depends on this order in the same way. The strict comparison also rules out a
// type number listed twice.
static_assert(sorted(kTypeNames, [](const TypeName& type) { return type.number; }),
              "kTypeNames must stay sorted");
// Needs its own check because a tag has many rows here, so equal keys next to each other are
// normal and only a step backwards is an error. Whole values within a tag must also rise strictly,
// which catches a value entered twice. Rows with a mask are held only to the tag order, and their
// place within the tag decides the order in which valueMeaning joins their names.
constexpr bool valuesSorted() {
    for (std::size_t i = 1; i < std::size(kValueNames); ++i) {
        const ValueName& before = kValueNames[i - 1];
        const ValueName& row = kValueNames[i];
        // Written as "less than" and not "less or equal", so that the rows of one tag may follow
        // each other: the three rows of tag 255 pass, while a row of tag 254 after them would
        // fail.
        if (std::make_tuple(row.space, row.tag) < std::make_tuple(before.space, before.tag)) return false;
        // A whole value is named once.
        if (row.space == before.space && row.tag == before.tag && row.mask == 0 && before.mask == 0 &&
            row.value <= before.value)
            return false;
    }
    return true;
}
// equal_range in valueRows needs each tag's rows together and in order. The rule that a whole
// value is named once also lets valueMeaning return at its first whole match.
static_assert(valuesSorted(), "kValueNames must stay sorted by tag, and by value within a tag");

// Looks in one numbering only and gives an empty view when the number is not there; the fallback
// to TIFF's names is left to tagName and valueRows, which need to tell the two cases apart.
std::string_view lookUpTag(TagSpace space, std::uint32_t tag) {
    auto key = std::make_tuple(space, tag);
    // The row's number is widened, never the key narrowed. Were 65792 cut to 16 bits it would
    // become 256 and be reported as ImageWidth; as it is, the search runs past TIFF's last row and
    // the checks below reject the result.
    auto found = std::lower_bound(std::begin(kTagNames), std::end(kTagNames), key, [](const TagName& row, auto k) {
        return std::make_tuple(row.space, std::uint32_t{row.number}) < k;
    });
    // lower_bound gives the first row not below the key, which need not be the one asked for. TIFF
    // tag 260 lands on the row for 262 and is refused by its number; a tag above TIFF's last lands
    // on the first GPS row and is refused by its numbering. The test for the end comes first
    // because that position must not be read.
    if (found == std::end(kTagNames) || found->space != space || found->number != tag) return {};
    return found->name;
}

// Orders kValueNames' rows and (numbering, tag) keys alike.
struct ValueRowOrder {
    using Key = std::tuple<TagSpace, std::uint32_t>;
    // Widens the row's 16-bit tag to the key's 32 bits, so a search number beyond 65535 is
    // compared in full.
    static Key key(const ValueName& row) { return {row.space, row.tag}; }
    // Lets operator() treat a search key and a table row the same way, whichever side each is on.
    static Key key(const Key& k) { return k; }
    // equal_range compares row with key to find the start of the range and key with row to find
    // its end, so both argument orders have to compile. One template over the two key overloads
    // covers them.
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const { return key(a) < key(b); }
};

// One bit for each tag number that kValueNames names values of, in any
// numbering: a listing asks for every entry, and most tags have none.
struct NamedTags {
    // 65536 numbers at 64 to a word make 1024 words, or 8 KiB. Every 16-bit tag therefore has a
    // bit, and the initializer clears them before namedTags sets any.
    std::uint64_t words[0x10000 / 64] = {};
};
// Built from kValueNames at compile time, so a tag added to that table is covered without a second
// list to keep in step. Tag 37385, for example, sets bit 9 of word 584, since 584 * 64 + 9 =
// 37385.
constexpr NamedTags namedTags() {
    NamedTags named;
    // The 1 has to be 64 bits wide, as the shift can reach 63. Several rows of one tag set the
    // same bit again, which changes nothing.
    for (const ValueName& row : kValueNames) named.words[row.tag / 64] |= std::uint64_t{1} << (row.tag % 64);
    return named;
}
constexpr NamedTags kNamedTags = namedTags();

// The range test must come first: a larger number would index past the last word. A true result is
// only a maybe, because the numberings share the bits. GPS's tag 5 sets bit 5, so TIFF's tag 5
// passes here too and is then found to have no rows by the search in valueRows.
bool mayNameValues(std::uint32_t tag) { return tag <= 0xFFFF && ((kNamedTags.words[tag / 64] >> (tag % 64)) & 1) != 0; }

// The longest meaning of any value: the longest whole value's name of a
// tag, or all of its bits' names joined.
constexpr std::size_t longestMeaning() {
    std::size_t longest = 0;
    std::size_t bits = 0;  // the names of the bits of the tag so far, joined
    for (std::size_t i = 0; i < std::size(kValueNames); ++i) {
        const ValueName& row = kValueNames[i];
        // The test of i guards the look back at the row before. The numbering is compared along
        // with the number, so two tags that share a number are not added together.
        const bool sameTag = i > 0 && row.space == kValueNames[i - 1].space && row.tag == kValueNames[i - 1].tag;
        if (!sameTag) bits = 0;
        // The 2 is the length of the ", " that valueMeaning puts between names. If that separator
        // changes, this number must change with it, or the bound may come out too short.
        if (row.mask != 0) bits += (bits > 0 ? 2 : 0) + row.name.size();
        // Taking the row's own name as well covers whole values, which add nothing to the running
        // sum.
        longest = std::max({longest, bits, row.name.size()});
    }
    return longest;
}
// Computed once by the compiler; mostMeaningBytes hands it out as the limit for any tag that may
// have named values.
constexpr std::size_t kLongestMeaning = longestMeaning();

// The rows of kValueNames that name values of the tag: its numbering's, or
// for a number a GPS or Interoperability IFD does not have, TIFF's.
std::pair<const ValueName*, const ValueName*> valueRows(TagSpace space, std::uint32_t tag) {
    // Spares most tags both binary searches. The two equal ends form an empty range.
    if (!mayNameValues(tag)) return {std::end(kValueNames), std::end(kValueNames)};
    // The fallback depends on whether the numbering has the tag, not on whether it names values
    // for it. ResolutionUnit (296) found in a GPS IFD therefore gets TIFF's "inch" for 2, while a
    // tag that GPS does define keeps to GPS's rows even if there are none.
    if (space != TagSpace::kTiff && lookUpTag(space, tag).empty()) space = TagSpace::kTiff;
    return std::equal_range(std::begin(kValueNames), std::end(kValueNames), ValueRowOrder::Key{space, tag},
                            ValueRowOrder{});
}

}  // namespace

// The IFD's own numbering wins: 5 in a GPS IFD is GPSAltitudeRef. A number that numbering lacks,
// such as 296 there, is named as in TIFF. An empty view means that neither has it.
std::string_view tagName(std::uint32_t tag, TagSpace space) {
    std::string_view name = lookUpTag(space, tag);
    if (name.empty() && space != TagSpace::kTiff) name = lookUpTag(TagSpace::kTiff, tag);
    return name;
}

std::string_view typeName(std::uint32_t type) {
    // Finds the first type not below the number, which for 14 is the row of 16.
    auto found = std::lower_bound(std::begin(kTypeNames), std::end(kTypeNames), type,
                                  [](const TypeName& row, std::uint32_t n) { return row.number < n; });
    // The equality test turns such a near miss into an empty view, and the end test before it
    // covers numbers above 18, for which there is no row to read.
    return found != std::end(kTypeNames) && found->number == type ? found->name : std::string_view{};
}

// Keeps the number beside the name, so tags whose names repeat in the table, such as 37387 and
// 41483, can still be told apart. 256 gives "ImageWidth (256)" and the unlisted 60000 gives "tag
// 60000".
std::string tagText(std::uint32_t tag, TagSpace space) {
    std::string_view name = tagName(tag, space);
    return name.empty() ? "tag " + std::to_string(tag) : std::string(name) + " (" + std::to_string(tag) + ")";
}

// An unknown type shows as its bare number, without a word before it as tagText has: 3 gives
// "SHORT" and 14 gives "14".
std::string typeText(std::uint32_t type) {
    std::string_view name = typeName(type);
    return name.empty() ? std::to_string(type) : std::string(name);
}

// Exact where mayNameValues is not, since it searches for rows in the right numbering. It is true
// of the tag as a whole; a particular value can still have no name, as with 7 for ResolutionUnit.
bool hasNamedValues(std::uint32_t tag, TagSpace space) {
    auto [first, last] = valueRows(space, tag);
    return first != last;
}

// A limit on the length valueMeaning can return for the tag, found without looking at a value or
// searching the table. It errs on the high side: it is the same figure for each tag in the bitmap
// and ignores the numbering, but a 0 does mean there is no meaning to expect.
std::size_t mostMeaningBytes(std::uint32_t tag) { return mayNameValues(tag) ? kLongestMeaning : 0; }

// Takes 64 signed bits so that a value of any integer field type can be judged before it is
// narrowed. The result is empty for a tag without named values and for a value that no row
// matches, such as a NewSubfileType of 0.
std::string valueMeaning(std::uint32_t tag, std::int64_t value, TagSpace space) {
    auto [first, last] = valueRows(space, tag);
    // Without this test the cast below would wrap. 4294967297 would become 1 and be named "none"
    // as a Compression, and -1 would become all ones and match several Flash rows.
    if (value < 0 || value > 0xFFFFFFFF) return {};
    const auto bits = static_cast<std::uint32_t>(value);
    std::string meaning;
    for (const ValueName* row = first; row != last; ++row) {
        // With a mask, the bits outside it are ignored, so several rows may match one value. Flash
        // 0x19 has 0x01 under mask 0x01 and 0x18 under mask 0x18, and gives "fired, auto mode";
        // its field under 0x06 is 0 and adds nothing.
        const bool named = row->mask == 0 ? bits == row->value : (bits & row->mask) == row->value;
        if (!named) continue;
        // A whole value has one meaning at most, so the search ends here; bit rows go on to
        // collect the rest.
        if (row->mask == 0) return std::string(row->name);
        // The separator goes before each name but the first, so the text never ends in a comma.
        // longestMeaning counts on its two characters.
        if (!meaning.empty()) meaning += ", ";
        meaning += row->name;
    }
    return meaning;
}

}  // namespace tool
