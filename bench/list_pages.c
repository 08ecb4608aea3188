/* A C caller that lists every entry of every IFD in linear time, the
 * pattern of "Listing files with many pages" in docs/library.md, printing each
 * entry with printf. bench.sh times it beside `taglens list` and tiffdump,
 * so the cost of the exports shows apart from the tool's output.
 *   list_pages FILE */
#include <stdio.h>
#include <stdlib.h>
#include "taglens.h"

int list_pages(const char* path) {
    TiffHeaderInfo header, here;
    TiffTagInfo info = {0};                  /* text starts NULL */
    if (OpenTIFF(0, path) != ResultOk) return 1;
    if (GetHeader(0, &header) != ResultOk) { CloseTIFF(0); return 1; }
    int32_t ifds = GetIFDCount(0);
    here = header;                           /* names the IFD the walk stands at */
    int stepped = 1;                         /* here names the IFD before this one */
    for (int32_t ifd = 1; ifd <= ifds; ++ifd) {
        /* One link from the IFD before, or, after an IFD without entries,
           a walk from the real header. */
        int32_t status = stepped ? GetTag(0, ifd == 1 ? 1 : 2, 1, &info, &here)
                                 : GetTag(0, ifd, 1, &info, &header);
        stepped = status == ResultOk;
        if (!stepped) { printf("IFD %d: no entries\n", ifd); continue; }
        here.firstIfdOffset = info.ifdOffset;
        here.firstIfdEntryCount = info.ifdEntryCount;
        for (int32_t entry = 1;; ++entry) {
            printf("%d/%d tag %d type %d count %d: %s\n", ifd, entry, info.tag, info.type, info.count, info.text);
            if (entry == here.firstIfdEntryCount || GetTag(0, 1, entry + 1, &info, &here) != ResultOk) break;
        }
    }
    free(info.text);
    return CloseTIFF(0) == ResultOk ? 0 : 1;
}

int main(int argc, char** argv) { return argc > 1 ? list_pages(argv[1]) : 2; }
