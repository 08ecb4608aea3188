/* Prints the offsets of the two records' fields and the header record's
 * size as the C compiler lays them out from taglens.h, in the lines that
 * record_offsets.cs prints for the C# declarations. */
#include <stddef.h>
#include <stdio.h>

#include "taglens.h"

int main(void) {
    printf("TiffHeaderInfo %u %u %u %u size %u\n", (unsigned)offsetof(TiffHeaderInfo, byteOrder),
           (unsigned)offsetof(TiffHeaderInfo, version), (unsigned)offsetof(TiffHeaderInfo, firstIfdOffset),
           (unsigned)offsetof(TiffHeaderInfo, firstIfdEntryCount), (unsigned)sizeof(TiffHeaderInfo));
    printf("TiffTagInfo %u %u %u %u %u %u %u\n", (unsigned)offsetof(TiffTagInfo, ifdOffset),
           (unsigned)offsetof(TiffTagInfo, ifdEntryCount), (unsigned)offsetof(TiffTagInfo, tag),
           (unsigned)offsetof(TiffTagInfo, type), (unsigned)offsetof(TiffTagInfo, count),
           (unsigned)offsetof(TiffTagInfo, dataOffset), (unsigned)offsetof(TiffTagInfo, text));
    return 0;
}
