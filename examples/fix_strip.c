/* fix_strip.c -- repairs a single strip whose StripByteCounts runs past the
 * end of a TIFF file, and tells a repair that does not apply from one that
 * failed.
 *
 * Build it as a 32-bit program, from the folder of this file:
 *   Visual Studio:  cl /I ..\include fix_strip.c ..\lib\TAGLENS.lib oleaut32.lib
 *   MinGW:          i686-w64-mingw32-gcc fix_strip.c -I ../include -L ../lib -lTAGLENS -loleaut32 -o fix_strip.exe
 * and run it with TAGLENS.dll beside it: fix_strip photo.tif
 *
 * FixStripByteCounts answers ResultFailed (299) both when the repair does
 * not apply (the first IFD's strips are not one SHORT or LONG value each,
 * as in any file of more than one strip) and when it fails (the file cannot
 * be opened for update, the strip starts past the end, a read or write
 * fails). Reading the two entries of the first IFD with GetTag tells them
 * apart. Exit status: 0 repaired, nothing to repair, or does not apply;
 * 1 failed. */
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

/* Whether the repair does not apply to this file, read through GetTag: its
 * first IFD is empty, or lacks StripOffsets, or one of StripOffsets and
 * StripByteCounts is not a single SHORT or LONG. A file that does not open
 * or is not a TIFF file gives 0: that 299 was a failure. */
static int repairDoesNotApply(const char* path) {
    TiffHeaderInfo header;
    TiffTagInfo offsets, counts;
    int doesNotApply = 0;
    if (OpenTIFF(0, path) != ResultOk) return 0;
    if (GetHeader(0, &header) == ResultOk) {
        doesNotApply = GetIFDCount(0) < 1 || !findInFirstIfd(&header, TagStripOffsets, &offsets) ||
                       !findInFirstIfd(&header, TagStripByteCounts, &counts) || !isSingleValue(&offsets) ||
                       !isSingleValue(&counts);
    }
    CloseTIFF(0);
    return doesNotApply;
}

/* The file's length, or -1. The file is closed again before the repair,
 * which opens it for update. */
static long fileLength(const char* path) {
    long length;
    FILE* file = fopen(path, "rb");
    if (file == NULL) return -1;
    length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    fclose(file);
    return length;
}

int main(int argc, char** argv) {
    long length;
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    length = fileLength(argv[1]);
    if (length < 0) {
        printf("%s: the repair failed (cannot measure the file)\n", argv[1]);
        return 1;
    }
    if (FixStripByteCounts(0, argv[1], (uint32_t)length) == ResultOk) {
        printf("%s: repaired, or nothing to repair\n", argv[1]);
        return 0;
    }
    if (repairDoesNotApply(argv[1])) {
        printf("%s: the repair does not apply (no single strip)\n", argv[1]);
        return 0;
    }
    printf("%s: the repair failed\n", argv[1]);
    return 1;
}
