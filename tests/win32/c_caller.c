/* A C program for Windows that lists every entry of a TIFF file through the
 * public header and the import library alone, in the documented calling
 * order. The text arrives in a BSTR holding the text's 8-bit bytes. */
#include <stdio.h>

#include <windows.h>
#include <oleauto.h>

#include "taglens.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    if (OpenTIFF(0, argv[1]) != ResultOk) {
        fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    TiffHeaderInfo header;
    if (GetHeader(0, &header) != ResultOk) {
        fprintf(stderr, "%s: not a little-endian TIFF file\n", argv[1]);
        CloseTIFF(0);
        return 1;
    }
    int32_t ifds = GetIFDCount(0);
    TiffTagInfo info = {0};
    for (int32_t ifd = 1; ifd <= ifds; ++ifd) {
        for (int32_t entry = 1;; ++entry) {
            if (GetTag(0, ifd, entry, &info, &header) != ResultOk) break;
            printf("IFD %d entry %d: tag %d type %d count %d text %s\n", (int)ifd, (int)entry, (int)info.tag,
                   (int)info.type, (int)info.count, (const char*)info.text);
            if (entry >= info.ifdEntryCount) break;
        }
    }
    SysFreeString(info.text);
    return CloseTIFF(0) == ResultOk ? 0 : 1;
}
