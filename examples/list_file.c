/* list_file.c -- lists every entry of a TIFF file through TAGLENS.dll.
 *
 * Build it from the folder of this file, against the import library of the
 * program's width, and run it with the TAGLENS.dll of that width beside it
 * (bin\ for x86, x64\bin\ for x64): list_file photo.tif
 *   Visual Studio, x86 (a "x86 Native Tools" prompt):
 *       cl /I ..\include list_file.c ..\lib\TAGLENS.lib oleaut32.lib
 *   Visual Studio, x64 (a "x64 Native Tools" prompt):
 *       cl /I ..\include list_file.c ..\x64\lib\TAGLENS.lib oleaut32.lib
 *   MinGW, x86:  i686-w64-mingw32-gcc list_file.c -I ../include -L ../lib -lTAGLENS -loleaut32 -o list_file.exe
 *   MinGW, x64:  x86_64-w64-mingw32-gcc list_file.c -I ../include -L ../x64/lib -lTAGLENS -loleaut32 -o list_file.exe
 *
 * Each GetTag walks the chain of IFDs from the header record it is given.
 * Asked for IFD n of the file's own header, it walks n - 1 links, so a
 * file of many pages would cost the square of their number. Here the walk
 * starts from a copy of the header moved along the chain: it names the IFD
 * read last (the offset and entry count its entries report), so the next
 * IFD is its IFD 2, one link away, and the time grows with the file.
 *
 * The text arrives in a BSTR holding 8-bit bytes: it is read as a char*
 * up to its NUL and freed with SysFreeString. */
#include <stdio.h>

#include <windows.h>
#include <oleauto.h>

#include "taglens.h"

static void printEntry(int32_t ifd, uint32_t ifdOffset, int32_t entry, const TiffTagInfo* info) {
    printf("IFD %d at %lu entry %d: tag %d type %d count %d text %s\n", (int)ifd, (unsigned long)ifdOffset,
           (int)entry, (int)info->tag, (int)info->type, (int)info->count,
           info->text != NULL ? (const char*)info->text : "");
}

int main(int argc, char** argv) {
    TiffHeaderInfo header; /* as GetHeader filled it */
    TiffHeaderInfo here;   /* names the IFD read last as its first IFD */
    TiffTagInfo info;
    int32_t ifds, ifd, entry, status;
    int hereIsThePreviousIfd;

    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    if (OpenTIFF(0, argv[1]) != ResultOk) {
        fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    if (GetHeader(0, &header) != ResultOk) {
        fprintf(stderr, "%s: not a little-endian TIFF file\n", argv[1]);
        CloseTIFF(0);
        return 1;
    }
    ifds = GetIFDCount(0);
    info.text = NULL; /* NULL, or a BSTR of yours: GetTag replaces it */

    here = header;
    hereIsThePreviousIfd = 0;
    for (ifd = 1; ifd <= ifds; ++ifd) {
        /* IFD 1, or the IFD after the one `here` names: one link. After an
         * IFD without entries, whose offset no entry reported, the walk
         * starts from the file's header. */
        if (ifd == 1)
            status = GetTag(0, 1, 1, &info, &header);
        else if (hereIsThePreviousIfd)
            status = GetTag(0, 2, 1, &info, &here);
        else
            status = GetTag(0, ifd, 1, &info, &header);
        hereIsThePreviousIfd = status == ResultOk;
        if (status != ResultOk) continue; /* an IFD without entries */

        /* The IFD's offset is the one its first entry reports: entries
         * read as IFD 1 of `here` report the file's first IFD offset. */
        here.firstIfdOffset = info.ifdOffset;
        here.firstIfdEntryCount = info.ifdEntryCount;
        for (entry = 1;; ++entry) {
            printEntry(ifd, here.firstIfdOffset, entry, &info);
            if (entry >= here.firstIfdEntryCount || GetTag(0, 1, entry + 1, &info, &here) != ResultOk) break;
        }
    }
    SysFreeString(info.text);
    return CloseTIFF(0) == ResultOk ? 0 : 1;
}
