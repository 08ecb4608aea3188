/* A user's program: the header's version, then the size query on a file,
 * its IFD count and the text of its first entry, through the installed
 * header and library. */
#include <stdio.h>
#include <stdlib.h>

#include <taglens.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    printf("TAGLENS %d.%d.%d (%s)\n", TAGLENS_VERSION_MAJOR, TAGLENS_VERSION_MINOR, TAGLENS_VERSION_PATCH,
           TAGLENS_VERSION_STRING);
    int32_t width = 0, height = 0, xResolution = 0, yResolution = 0;
    if (GetTIFFWidth_Height_And_Resolution(0, argv[1], 1, &width, &height, &xResolution, &yResolution) !=
        ResultOk) {
        fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    TiffHeaderInfo header;
    TiffTagInfo first = {0};
    if (OpenTIFF(0, argv[1]) != ResultOk || GetHeader(0, &header) != ResultOk) return 1;
    int32_t ifds = GetIFDCount(0);
    int32_t status = GetTag(0, 1, 1, &first, &header);
    CloseTIFF(0);
    if (status != ResultOk) return 1;
    printf("%s: width %d, height %d, resolution %d x %d, %d IFDs, first tag %d text %s\n", argv[1], width, height,
           xResolution, yResolution, ifds, first.tag, first.text);
    free(first.text);
    return 0;
}
