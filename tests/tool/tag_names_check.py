#!/usr/bin/env python3
"""The tool's tag names held against libtiff's tiffdump and exiftool.

  tag_names_check.py TAGLENS TIFFDUMP EXIFTOOL BASE WORKDIR FILE_OR_DIR...

Every tag of every IFD of the files (`list --json-lines`), and of a copy of
BASE that exiftool gives an EXIF, a GPS and an Interoperability IFD of
almost every tag Exif 2.32 defines (made in WORKDIR), whose number a
peer names in the same kind of IFD gets the same name from the tool, but
for the differences listed in EXPECTED_DIFFERENCES, each with its reason.
Names are compared without case, underscores, dashes and spaces
("PlanarConfig" is not "PlanarConfiguration", but "GDAL_METADATA" is
"GDALMetadata"). tiffdump names the tags of the main chain and of SubIFDs
(it reads every IFD as a TIFF one); exiftool those of every IFD, by its
groups: IFD0, IFD1, ... and SubIFD as TIFF, ExifIFD, GPS and InteropIFD.
"""
import json
import os
import re
import subprocess
import sys

from inventory_checks import files_of

# The kinds of IFD, as the tool numbers their tags.
TIFF, GPS, INTEROP = "TIFF", "GPS", "Interoperability"
SUB_IFD_SPACE = {34665: TIFF, 330: TIFF, 34853: GPS, 40965: INTEROP}

# (peer, kind of IFD, tag) -> (the peer's name, or its names by context,
# and why the tool's differs).
EXPECTED_DIFFERENCES = {
    ("tiffdump", TIFF, 254): ("SubFileType", "libtiff's name; TIFF 6.0 calls 254 NewSubfileType"),
    ("tiffdump", TIFF, 262): ("Photometric", "libtiff shortens PhotometricInterpretation"),
    ("tiffdump", TIFF, 284): ("PlanarConfig", "libtiff shortens PlanarConfiguration"),
    ("tiffdump", TIFF, 293): ("Group4Options", "the TIFF 5 name; TIFF 6.0 renamed it T6Options"),
    ("tiffdump", TIFF, 292): ("Group3Options", "the TIFF 5 name; TIFF 6.0 renamed it T4Options"),
    ("tiffdump", TIFF, 330): ("SubIFD", "libtiff's singular; the SubIFDs note calls the tag SubIFDs"),
    ("tiffdump", TIFF, 34675): ("ICC Profile", "libtiff's words; the tool's one-word name ICCProfile"),
    ("tiffdump", TIFF, 34665): ("EXIFIFDOffset", "libtiff's name for the pointer the tool calls ExifIFD"),
    ("tiffdump", TIFF, 34853): ("GPSIFDOffset", "libtiff's name for the pointer the tool calls GPSIFD"),
    ("tiffdump", TIFF, 700): ("XMLPacket", "libtiff's name; the XMP standard calls tag 700 XMP"),
    ("tiffdump", TIFF, 33723): ("RichTIFFIPTC", "libtiff's name for the IPTC-NAA record"),
    ("exiftool", TIFF, 33723): ("IPTC-NAA", "the record's own name; the tool says IPTC"),
    ("tiffdump", TIFF, 42112): ("GDALMetadata", "same name, GDAL writes it GDAL_METADATA"),
    ("exiftool", TIFF, 257): ("ImageHeight", "exiftool's name; TIFF 6.0 calls 257 ImageLength"),
    ("exiftool", TIFF, 263): ("Thresholding", "exiftool mends TIFF 6.0's spelling Threshholding"),
    ("exiftool", TIFF, 273): ("StripOffsets", "exiftool calls it PreviewImageStart in some IFDs"),
    ("exiftool", TIFF, 279): ("StripByteCounts", "exiftool calls it PreviewImageLength in some IFDs"),
    ("exiftool", TIFF, 513): (("ThumbnailOffset", "OtherImageStart"), "exiftool names JPEGInterchangeFormat by its use"),
    ("exiftool", TIFF, 514): ("ThumbnailLength", "exiftool names JPEGInterchangeFormatLength by its use"),
    ("exiftool", TIFF, 700): ("ApplicationNotes", "exiftool's name; the XMP standard calls tag 700 XMP"),
    ("exiftool", TIFF, 33550): ("PixelScale", "exiftool drops GeoTIFF's Model...Tag"),
    ("exiftool", TIFF, 33922): ("ModelTiePoint", "exiftool's capital P; GeoTIFF 1.1 writes ModelTiepointTag"),
    ("exiftool", TIFF, 34264): ("ModelTransform", "exiftool shortens ModelTransformationTag"),
    ("exiftool", TIFF, 34735): ("GeoTiffDirectory", "exiftool's name for GeoKeyDirectoryTag"),
    ("exiftool", TIFF, 34736): ("GeoTiffDoubleParams", "exiftool's name for GeoDoubleParamsTag"),
    ("exiftool", TIFF, 34737): ("GeoTiffAsciiParams", "exiftool's name for GeoAsciiParamsTag"),
    ("exiftool", TIFF, 34665): ("ExifOffset", "exiftool's name for the pointer the tool calls ExifIFD"),
    ("exiftool", TIFF, 34853): ("GPSInfo", "exiftool's name for the pointer the tool calls GPSIFD"),
    ("exiftool", TIFF, 40965): ("InteropOffset", "exiftool's name for InteroperabilityIFD"),
    ("exiftool", TIFF, 34675): ("ICC_Profile", "exiftool's underscore; the tool's ICCProfile"),
    ("exiftool", TIFF, 34377): ("PhotoshopSettings", "exiftool's name for Photoshop's image resources"),
    ("exiftool", TIFF, 34855): ("ISO", "Exif 2.3 renamed ISOSpeedRatings PhotographicSensitivity"),
    ("exiftool", TIFF, 37380): ("ExposureCompensation", "exiftool's name; Exif calls it ExposureBiasValue"),
    ("exiftool", TIFF, 36868): ("CreateDate", "exiftool's name; Exif calls it DateTimeDigitized"),
    ("exiftool", TIFF, 306): ("ModifyDate", "exiftool's name; TIFF 6.0 calls it DateTime"),
    ("exiftool", TIFF, 40962): ("ExifImageWidth", "exiftool's name; Exif calls it PixelXDimension"),
    ("exiftool", TIFF, 40963): ("ExifImageHeight", "exiftool's name; Exif calls it PixelYDimension"),
    ("exiftool", TIFF, 42033): ("SerialNumber", "exiftool's name; Exif 2.3 calls it BodySerialNumber"),
    ("exiftool", TIFF, 42034): ("LensInfo", "exiftool's name; Exif 2.3 calls it LensSpecification"),
    ("exiftool", TIFF, 42032): ("OwnerName", "exiftool's name; Exif 2.3 calls it CameraOwnerName"),
    ("exiftool", TIFF, 50735): ("SerialNumber", "exiftool's name; DNG calls it CameraSerialNumber"),
    ("exiftool", TIFF, 42112): ("GDALMetadata", "same name, GDAL writes it GDAL_METADATA"),
    ("exiftool", TIFF, 42113): ("GDALNoData", "same name, GDAL writes it GDAL_NODATA"),
    ("exiftool", TIFF, 254): ("SubfileType", "exiftool's name for NewSubfileType (255 is its OldSubfileType)"),
    ("exiftool", TIFF, 37888): ("AmbientTemperature", "exiftool's name; Exif 2.31 calls it Temperature"),
    ("exiftool", TIFF, 41989): ("FocalLengthIn35mmFormat", "exiftool's name; Exif calls it FocalLengthIn35mmFilm"),
    ("exiftool", INTEROP, 4098): ("RelatedImageHeight", "exiftool's name; DCF calls it RelatedImageLength, as TIFF "
                                  "calls ImageLength"),
    ("exiftool", INTEROP, 1): ("InteropIndex", "exiftool shortens InteroperabilityIndex"),
    ("exiftool", INTEROP, 2): ("InteropVersion", "exiftool shortens InteroperabilityVersion"),
}


# Tags a peer names that the tool's table leaves out, and why.
PEERS_ONLY = {}  # none over the test data


def normal(name):
    return re.sub(r"[-_ ]", "", name).lower()


def run(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout


def our_names(taglens, path):
    """(kind of IFD, tag) -> the tool's name, and the chain's and SubIFDs' offsets."""
    out = run(taglens, "list", path, "--json-lines", "--no-summary").decode()
    names, tiff_ifds = {}, []
    records = [json.loads(line) for line in out.splitlines()]
    if not records or "error" in records[0]:
        return names, tiff_ifds

    def walk(ifd, space):
        if ifd.get("listedAs"):
            return
        if space == TIFF and ifd["offset"] is not None:
            tiff_ifds.append(ifd["offset"])
        for entry in ifd["entries"]:
            if entry["name"] is not None:
                names[(space, entry["tag"])] = entry["name"]
        for sub in ifd["subIfds"]:
            walk(sub, SUB_IFD_SPACE[sub["tag"]])

    for ifd in records[0]["ifds"]:
        walk(ifd, TIFF)
    return names, tiff_ifds


TIFFDUMP_ENTRY = re.compile(r"^([A-Za-z][\w ]*?) \((\d+)\) ")


def tiffdump_names(tiffdump, path, offsets):
    names = {}
    for offset in [None] + offsets:
        args = [tiffdump] + (["-o", str(offset)] if offset is not None else []) + [path]
        for line in run(*args).decode("latin-1").splitlines():
            if m := TIFFDUMP_ENTRY.match(line):
                names[(TIFF, int(m.group(2)))] = m.group(1)
    return names


EXIFTOOL_GROUPS = [(re.compile(r"^(IFD\d+|SubIFD\d*|ExifIFD)$"), TIFF), (re.compile(r"^GPS$"), GPS),
                   (re.compile(r"^InteropIFD$"), INTEROP)]


def exiftool_names(exiftool, paths):
    """The names exiftool gives each file's tags, by path: one run for all,
    since each start of exiftool costs a tenth of a second."""
    try:
        records = json.loads(run(exiftool, "-j", "-G1", "-D", "-a", "-u", "-s", *paths))
    except ValueError:
        records = []
    return {record.get("SourceFile"): record_names(record) for record in records if isinstance(record, dict)}


def record_names(record):
    names = {}
    for key, value in record.items():
        if ":" not in key or not isinstance(value, dict) or not isinstance(value.get("id"), int):
            continue
        group, name = key.split(":", 1)
        for pattern, space in EXIFTOOL_GROUPS:
            if pattern.match(group) and not re.match(r"^(Exif|GPS|Interop)_0x", name):
                names[(space, value["id"])] = name
    return names


# Written with -n, as numbers: tag name, value.
EXIF_FIXTURE_TAGS = [
    ("Artist", "a"), ("Copyright", "c"), ("XPTitle", "t"), ("Rating", "3"), ("RatingPercent", "50"),
    ("ExposureTime", "0.008"), ("FNumber", "5.6"), ("ExposureProgram", "2"), ("ISO", "200"),
    ("SensitivityType", "2"), ("ExifVersion", "0232"), ("DateTimeOriginal", "2024:01:01 10:00:00"),
    ("CreateDate", "2024:01:01 10:00:00"), ("OffsetTime", "+01:00"), ("OffsetTimeOriginal", "+01:00"),
    ("OffsetTimeDigitized", "+01:00"), ("ComponentsConfiguration", "1 2 3 0"), ("CompressedBitsPerPixel", "2"),
    ("ShutterSpeedValue", "0.008"), ("ApertureValue", "5.6"), ("BrightnessValue", "3"),
    ("ExposureCompensation", "0"), ("MaxApertureValue", "2.8"), ("SubjectDistance", "3"), ("MeteringMode", "5"),
    ("LightSource", "1"), ("Flash", "25"), ("FocalLength", "50"), ("SubjectArea", "10 20"),
    ("UserComment", "hello"), ("SubSecTime", "12"), ("SubSecTimeOriginal", "12"), ("SubSecTimeDigitized", "12"),
    ("AmbientTemperature", "20"), ("Humidity", "50"), ("Pressure", "1000"), ("WaterDepth", "1"),
    ("Acceleration", "1"), ("CameraElevationAngle", "1"), ("FlashpixVersion", "0100"), ("ColorSpace", "1"),
    ("ExifImageWidth", "128"), ("ExifImageHeight", "64"), ("RelatedSoundFile", "a.wav"), ("FlashEnergy", "1"),
    ("FocalPlaneXResolution", "100"), ("FocalPlaneYResolution", "100"), ("FocalPlaneResolutionUnit", "2"),
    ("SubjectLocation", "1 2"), ("ExposureIndex", "1"), ("SensingMethod", "2"), ("FileSource", "3"),
    ("SceneType", "1"), ("CustomRendered", "0"), ("ExposureMode", "0"), ("WhiteBalance", "0"),
    ("DigitalZoomRatio", "1"), ("FocalLengthIn35mmFormat", "75"), ("SceneCaptureType", "0"), ("GainControl", "0"),
    ("Contrast", "0"), ("Saturation", "0"), ("Sharpness", "0"), ("SubjectDistanceRange", "0"),
    ("ImageUniqueID", "0123456789abcdef0123456789abcdef"), ("OwnerName", "me"), ("SerialNumber", "42"),
    ("LensInfo", "24 70 2.8 2.8"), ("LensMake", "L"), ("LensModel", "M"), ("LensSerialNumber", "7"),
    ("CompositeImage", "1"), ("Gamma", "2.2"), ("StandardOutputSensitivity", "200"),
    ("RecommendedExposureIndex", "200"), ("InteropIndex", "R98"), ("InteropVersion", "0100"),
    ("RelatedImageWidth", "128"), ("RelatedImageHeight", "64"),
    ("GPSVersionID", "2 3 0 0"), ("GPSLatitudeRef", "N"), ("GPSLatitude", "48.5"), ("GPSLongitudeRef", "E"),
    ("GPSLongitude", "11.2"), ("GPSAltitudeRef", "0"), ("GPSAltitude", "500"), ("GPSTimeStamp", "10:00:00"),
    ("GPSSatellites", "5"), ("GPSStatus", "A"), ("GPSMeasureMode", "3"), ("GPSDOP", "1"), ("GPSSpeedRef", "K"),
    ("GPSSpeed", "0"), ("GPSTrackRef", "T"), ("GPSTrack", "1"), ("GPSImgDirectionRef", "T"),
    ("GPSImgDirection", "1"), ("GPSMapDatum", "WGS-84"), ("GPSDestLatitudeRef", "N"), ("GPSDestLatitude", "1"),
    ("GPSDestLongitudeRef", "E"), ("GPSDestLongitude", "1"), ("GPSDestBearingRef", "T"), ("GPSDestBearing", "1"),
    ("GPSDestDistanceRef", "K"), ("GPSDestDistance", "1"), ("GPSProcessingMethod", "GPS"),
    ("GPSAreaInformation", "here"), ("GPSDateStamp", "2024:01:01"), ("GPSDifferential", "0"),
    ("GPSHPositioningError", "1"),
]


def exif_fixture(exiftool, base, workdir):
    os.makedirs(workdir, exist_ok=True)
    path = os.path.join(workdir, "exif-gps-interoperability.tif")
    with open(base, "rb") as source, open(path, "wb") as copy:
        copy.write(source.read())
    done = subprocess.run([exiftool, "-n", "-q", "-overwrite_original"] +
                          [f"-{tag}={value}" for tag, value in EXIF_FIXTURE_TAGS] + [path],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0 or done.stderr:
        sys.exit(f"FAIL: exiftool could not write the fixture: {done.stderr.decode()}")
    return path


def main():
    taglens, tiffdump, exiftool, base, workdir = sys.argv[1:6]
    if not os.path.exists(base):
        sys.exit(f"FAIL: the input {base} is missing")
    failures, compared, seen = [], {"tiffdump": 0, "exiftool": 0}, set()
    paths = [exif_fixture(exiftool, base, workdir)] + files_of(sys.argv[6:])
    exiftools = exiftool_names(exiftool, paths)
    for path in paths:
        ours, tiff_ifds = our_names(taglens, path)
        if not ours:
            continue  # a file the tool does not list
        for peer, theirs in (("tiffdump", tiffdump_names(tiffdump, path, tiff_ifds)),
                             ("exiftool", exiftools.get(path, {}))):
            for (space, tag), their_name in theirs.items():
                our_name = ours.get((space, tag))
                if our_name is None:
                    if (peer, space, tag) not in PEERS_ONLY and (peer, space, tag) not in seen:
                        seen.add((peer, space, tag))
                        failures.append(f"{path}: {peer} names {space} tag {tag} {their_name}, the tool's table "
                                        f"does not know it")
                    continue
                key = (peer, space, tag)
                if key in seen:
                    continue
                seen.add(key)
                compared[peer] += 1
                expected = EXPECTED_DIFFERENCES.get(key)
                if normal(our_name) == normal(their_name):
                    continue
                peer_names = expected[0] if expected and isinstance(expected[0], tuple) else expected[:1] if expected else ()
                if their_name in peer_names:
                    print(f"{peer} {space} {tag}: {their_name}, the tool {our_name}: {expected[1]}")
                    continue
                failures.append(f"{path}: {space} tag {tag} is {our_name}, {peer} calls it {their_name}")
    print(f"names compared over the test data: tiffdump {compared['tiffdump']}, exiftool {compared['exiftool']}")
    if not compared["tiffdump"] or not compared["exiftool"]:
        failures.append("a peer named no tag the tool knows")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
