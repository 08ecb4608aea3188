/* Prints the offsets of the two records' fields and their sizes as the C
 * compiler of this width lays them out from taglens.h, and the size of a
 * pointer, in the lines that record_offsets.cs prints for the C#
 * declarations. */
#include <stddef.h>
#include <stdio.h>

#include "taglens.h"

int main(void) {
    printf("TiffHeaderInfo %u %u %u %u size %u\n", (unsigned)offsetof(TiffHeaderInfo, byteOrder),
           (unsigned)offsetof(TiffHeaderInfo, version), (unsigned)offsetof(TiffHeaderInfo, firstIfdOffset),
           (unsigned)offsetof(TiffHeaderInfo, firstIfdEntryCount), (unsigned)sizeof(TiffHeaderInfo));
    printf("TiffTagInfo %u %u %u %u %u %u %u size %u\n", (unsigned)offsetof(TiffTagInfo, ifdOffset),
           (unsigned)offsetof(TiffTagInfo, ifdEntryCount), (unsigned)offsetof(TiffTagInfo, tag),
           (unsigned)offsetof(TiffTagInfo, type), (unsigned)offsetof(TiffTagInfo, count),
           (unsigned)offsetof(TiffTagInfo, dataOffset), (unsigned)offsetof(TiffTagInfo, text),
           (unsigned)sizeof(TiffTagInfo));
    printf("pointer %u\n", (unsigned)sizeof(void*));
    return 0;
}
