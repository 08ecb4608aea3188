#!/usr/bin/env bash
# Makes the differential test's corpus of TIFF files with real producers:
# libtiff's raw2tiff, tiffcp and tiffset, and ImageMagick.
#   make_corpus.sh OUTPUT_FOLDER CONVERT_PROGRAM
# Every file name starts with the producer. Exits non-zero when a producer
# is missing or fails, so the corpus is never silently short.
set -euo pipefail
out="$1"
convert="$2"
for tool in raw2tiff tiffcp tiffset "$convert"; do
    command -v "$tool" >/dev/null || {
        echo "missing $tool: install libtiff-tools and imagemagick" >&2
        exit 1
    }
done
rm -rf "$out" && mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Raw samples: a 64x48 8-bit gradient, its 16-bit form, and 3-band RGB.
"$convert" -size 64x48 gradient:black-white -depth 8 gray:"$work/gray8.raw"
"$convert" -size 64x48 gradient:black-white -depth 16 -endian LSB gray:"$work/gray16.raw"
"$convert" -size 64x48 gradient:red-blue -depth 8 rgb:"$work/rgb8.raw"

raw2tiff -w 64 -l 48 -c none "$work/gray8.raw" "$out/raw2tiff-gray8.tif"
raw2tiff -w 64 -l 48 -c lzw "$work/gray8.raw" "$out/raw2tiff-gray8-lzw.tif"
raw2tiff -w 64 -l 48 -c packbits -r 8 "$work/gray8.raw" "$out/raw2tiff-gray8-packbits-strips.tif"
raw2tiff -w 64 -l 48 -c zip -d short "$work/gray16.raw" "$out/raw2tiff-gray16-zip.tif"
raw2tiff -w 64 -l 48 -c none -b 3 -p rgb -i pixel "$work/rgb8.raw" "$out/raw2tiff-rgb8.tif"
raw2tiff -w 64 -l 48 -b 3 -p rgb -i band -r 16 "$work/rgb8.raw" "$out/raw2tiff-rgb8-planar.tif"

base="$out/raw2tiff-gray8.tif"
tiffcp -c lzw:2 "$base" "$out/tiffcp-lzw-predictor.tif"
tiffcp -c zip -s -r 4 "$base" "$out/tiffcp-zip-strips.tif"
tiffcp -t -w 16 -l 16 "$base" "$out/tiffcp-tiles.tif"
tiffcp -c jpeg -r 16 "$out/raw2tiff-rgb8.tif" "$out/tiffcp-jpeg.tif"
tiffcp "$base" "$out/raw2tiff-gray8-lzw.tif" "$out/raw2tiff-rgb8.tif" "$out/tiffcp-three-pages.tif"
# Refused here by design: big-endian and BigTIFF.
tiffcp -B "$base" "$out/tiffcp-big-endian.tif"
tiffcp -8 "$base" "$out/tiffcp-bigtiff.tif"

# tiffset edits in place: resolutions whose denominator is not 1, text
# tags on later pages, a LONG of all ones, and a directory without the
# required ImageLength.
cp "$base" "$out/tiffset-resolutions.tif"
tiffset -s XResolution 150.5 "$out/tiffset-resolutions.tif"
tiffset -s YResolution 72 "$out/tiffset-resolutions.tif"
tiffset -s ResolutionUnit 3 "$out/tiffset-resolutions.tif"
cp "$out/tiffcp-three-pages.tif" "$out/tiffset-tagged-pages.tif"
tiffset -s ImageDescription "a description long enough to lie outside the entry" "$out/tiffset-tagged-pages.tif"
tiffset -d 1 -s Software "TAGLENS differential corpus" "$out/tiffset-tagged-pages.tif"
tiffset -d 2 -s XResolution 600 "$out/tiffset-tagged-pages.tif"
tiffset -s Artist "A" "$out/tiffset-tagged-pages.tif"
# RowsPerStrip 2^32 - 1, the "one strip, however long" value many writers use.
cp "$base" "$out/tiffset-rows-per-strip-all-ones.tif"
tiffset -s RowsPerStrip 4294967295 "$out/tiffset-rows-per-strip-all-ones.tif"
cp "$base" "$out/tiffset-no-image-length.tif"
tiffset -u ImageLength "$out/tiffset-no-image-length.tif"

# ImageMagick: its own writer, with what callers see from it most.
g=(-size 64x48 gradient:black-white)
"$convert" "${g[@]}" -density 300 -units PixelsPerInch "$out/magick-gray-300dpi.tif"
"$convert" "${g[@]}" -density 72x96 -units PixelsPerCentimeter -compress lzw "$out/magick-lzw-72x96.tif"
"$convert" "${g[@]}" -compress zip -depth 16 "$out/magick-zip-16bit.tif"
"$convert" "${g[@]}" -compress rle "$out/magick-packbits.tif"
"$convert" -size 64x48 gradient:red-blue -compress jpeg -quality 80 "$out/magick-jpeg-rgb.tif"
"$convert" -size 64x48 gradient:red-blue -alpha set -channel A -evaluate set 50% "$out/magick-rgba.tif"
"$convert" -size 64x48 gradient:red-blue -colors 16 -type Palette "$out/magick-palette.tif"
"$convert" -size 64x48 gradient:red-blue -colorspace CMYK "$out/magick-cmyk.tif"
"$convert" "${g[@]}" -threshold 50% -type Bilevel -compress Group4 "$out/magick-group4.tif"
"$convert" "${g[@]}" -define tiff:tile-geometry=16x16 "$out/magick-tiles.tif"
"$convert" "${g[@]}" -define tiff:rows-per-strip=5 -set comment "made by the differential corpus" \
    "$out/magick-strips-comment.tif"
"$convert" "${g[@]}" -density 300 \( -size 32x24 gradient:white-black -density 150 \) \
    \( -size 16x12 gradient:gray -density 75 \) "$out/magick-three-pages.tif"
"$convert" "${g[@]}" -define tiff:endian=msb "$out/magick-big-endian.tif"

ls "$out" | wc -l | xargs echo "corpus files:"
