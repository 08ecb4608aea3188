/* fix_strip.c -- repairs a single strip whose StripByteCounts runs past the
 * end of a TIFF file, and tells a file the repair does not apply to
 * (skipped, as `taglens fix` says) from a repair that failed.
 *
 * Build it from the folder of this file, against the import library of the
 * program's width, and run it with the TAGLENS.dll of that width beside it
 * (bin\ for x86, x64\bin\ for x64): fix_strip photo.tif
 *   Visual Studio, x86:  cl /I ..\include fix_strip.c ..\lib\TAGLENS.lib oleaut32.lib
 *   Visual Studio, x64:  cl /I ..\include fix_strip.c ..\x64\lib\TAGLENS.lib oleaut32.lib
 *   MinGW, x86:  i686-w64-mingw32-gcc fix_strip.c -I ../include -L ../lib -lTAGLENS -loleaut32 -o fix_strip.exe
 *   MinGW, x64:  x86_64-w64-mingw32-gcc fix_strip.c -I ../include -L ../x64/lib -lTAGLENS -loleaut32 -o fix_strip.exe
 *
 * FixStripByteCounts takes the file's length as 32 bits: it is measured
 * here in 64 (a file of 2 GiB and more is repaired like any other), and a
 * file of 4 GiB or more, past the reach of a classic TIFF's 32-bit offsets,
 * is skipped.
 *
 * It answers ResultFailed (299) both when the repair does not apply (the
 * file is not a little-endian classic TIFF, its first IFD is missing or
 * empty, its strips are not one SHORT or LONG value each, as in any file of
 * more than one strip) and when it fails (the file cannot be opened for
 * update, the strip starts past the end, a read or write fails). Reading
 * the header and the first IFD with GetHeader and GetTag tells them apart.
 * Exit status: 0 repaired, nothing to repair, or skipped; 1 failed. */
#include <stdio.h>

#include <windows.h>
#include <oleauto.h>

#include "taglens.h"

enum {
    TagStripOffsets = 273,
    TagStripByteCounts = 279,
    TypeShort = 3,
    TypeLong = 4
};

/* The entry of IFD 1 with this tag (the last one, when it is there twice,
 * as the repair judges it). Returns 0 when IFD 1 has none. */
static int findInFirstIfd(const TiffHeaderInfo* header, int32_t tag, TiffTagInfo* found) {
    TiffTagInfo info;
    int32_t entry;
    int seen = 0;
    info.text = NULL;
    for (entry = 1; GetTag(0, 1, entry, &info, header) == ResultOk; ++entry) {
        if (info.tag == tag) {
            *found = info;
            found->text = NULL;
            seen = 1;
        }
        if (entry >= info.ifdEntryCount) break;
    }
    SysFreeString(info.text);
    return seen;
}

static int isSingleValue(const TiffTagInfo* info) {
    return (info->type == TypeShort || info->type == TypeLong) && info->count == 1;
}

/* Why the repair does not apply to this file, read through GetHeader and
 * GetTag, in the words of `taglens fix`; NULL when it does apply, or when
 * the file does not open or a read fails: then that 299 was a failure. */
static const char* whySkipped(const char* path) {
    TiffHeaderInfo header;
    TiffTagInfo offsets, counts;
    const char* why = NULL;
    int32_t status;
    if (OpenTIFF(0, path) != ResultOk) return NULL;
    status = GetHeader(0, &header);
    if (status == ResultNotTiff || status == ResultWrongByteOrder) {
        /* A big-endian file's version reads 0; a BigTIFF's low byte is 43. */
        if (header.byteOrder[0] == 'M' && header.byteOrder[1] == 'M')
            why = "big-endian TIFF files are not supported";
        else if (header.byteOrder[0] == 'I' && header.byteOrder[1] == 'I' && header.version == 43)
            why = "BigTIFF files are not supported";
        else
            why = "not a TIFF file";
    } else if (status == ResultOk) {
        if (GetIFDCount(0) < 1)
            why = "the file has no IFD";
        else if (!findInFirstIfd(&header, TagStripOffsets, &offsets))
            why = header.firstIfdEntryCount == 0 ? "the first IFD has no entries" : "no StripOffsets in the first IFD";
        else if (findInFirstIfd(&header, TagStripByteCounts, &counts) &&
                 (!isSingleValue(&offsets) || !isSingleValue(&counts)))
            why = "the strips are not a single SHORT or LONG value each";
    }
    CloseTIFF(0);
    return why;
}

/* The file's length, in 64 bits; 0 when it cannot be read. The file is
 * not held open: the repair opens it for update. */
static int fileLength(const char* path, unsigned long long* length) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    *length = (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
    return 1;
}

int main(int argc, char** argv) {
    unsigned long long length;
    const char* why;
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    if (!fileLength(argv[1], &length)) {
        printf("%s: the repair failed (cannot measure the file)\n", argv[1]);
        return 1;
    }
    if (length > 0xFFFFFFFFull) {
        printf("%s: skipped: is larger than 4 GiB, past the reach of 32-bit TIFF offsets\n", argv[1]);
        return 0;
    }
    if (FixStripByteCounts(0, argv[1], (uint32_t)length) == ResultOk) {
        printf("%s: repaired, or nothing to repair\n", argv[1]);
        return 0;
    }
    why = whySkipped(argv[1]);
    if (why != NULL) {
        printf("%s: skipped: %s\n", argv[1], why);
        return 0;
    }
    printf("%s: the repair failed\n", argv[1]);
    return 1;
}
