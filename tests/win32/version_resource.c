/* Reads the VERSIONINFO resource of the DLL or program named on the command
 * line with GetFileVersionInfoA and VerQueryValueA, as Explorer and
 * installers do, and compares it with the version of taglens.h and the
 * copyright line of the build (a compile definition). Prints every field;
 * exits 1 on a mismatch.
 * Usage: taglens_version_resource FILE ORIGINAL_FILENAME INTERNAL_NAME dll|app */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "taglens.h"

/* The name is the last part of the query path built in the loop in main, so it must match the
   resource's own spelling of the key. */
struct StringField {
    const char* name;
    const char* expected; /* NULL: any text that is not empty */
};

/* Each DWORD packs two 16-bit parts, the more significant one in its high word: 0x00010002 and
   0x00030000 print as 1.2.3.0. */
static void printVersion(const char* name, DWORD high, DWORD low) {
    printf("%s %u.%u.%u.%u\n", name, (unsigned)HIWORD(high), (unsigned)LOWORD(high), (unsigned)HIWORD(low),
           (unsigned)LOWORD(low));
}

/* Returns 2 for a wrong command line. A file without a readable resource or fixed block ends the
   run at once with 1, while mismatches are only counted, so that one run reports all of them. */
int main(int argc, char** argv) {
    if (argc != 5 || (strcmp(argv[4], "dll") != 0 && strcmp(argv[4], "app") != 0)) {
        fprintf(stderr, "usage: %s FILE ORIGINAL_FILENAME INTERNAL_NAME dll|app\n", argv[0]);
        return 2;
    }
    const struct StringField strings[] = {
        {"FileDescription", NULL},
        {"FileVersion", TAGLENS_VERSION_STRING},
        {"InternalName", argv[3]},
        {"LegalCopyright", TAGLENS_LEGAL_COPYRIGHT},
        {"OriginalFilename", argv[2]},
        {"ProductName", "TAGLENS"},
        {"ProductVersion", TAGLENS_VERSION_STRING},
    };
    const DWORD expectedType = strcmp(argv[4], "dll") == 0 ? VFT_DLL : VFT_APP;
    DWORD ignored;
    /* A size of 0 means that no version data could be found. Then nothing is allocated, and the
       NULL test below stops before GetFileVersionInfoA is called. */
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    void* info = size != 0 ? malloc(size) : NULL;
    if (info == NULL || !GetFileVersionInfoA(argv[1], 0, size, info)) {
        fprintf(stderr, "%s: no version resource\n", argv[1]);
        return 1;
    }
    int failures = 0;

    /* VerQueryValueA hands back pointers into the info block, not copies, so this one and each
       value in the loop are good only until the free at the end. */
    VS_FIXEDFILEINFO* fixed;
    UINT length;
    if (!VerQueryValueA(info, "\\", (void**)&fixed, &length) || length < sizeof *fixed) {
        fprintf(stderr, "no fixed file information\n");
        return 1;
    }
    /* MAKELONG takes the low word first, hence minor before major. Version 1.2.3 gives 0x00010002
       here and 0x00030000 below, the fourth part being 0. */
    const DWORD expectedHigh = MAKELONG(TAGLENS_VERSION_MINOR, TAGLENS_VERSION_MAJOR);
    const DWORD expectedLow = MAKELONG(0, TAGLENS_VERSION_PATCH);
    printVersion("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    printVersion("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    if (fixed->dwFileVersionMS != expectedHigh || fixed->dwFileVersionLS != expectedLow ||
        fixed->dwProductVersionMS != expectedHigh || fixed->dwProductVersionLS != expectedLow) {
        fprintf(stderr, "FILEVERSION or PRODUCTVERSION is not %s.0\n", TAGLENS_VERSION_STRING);
        ++failures;
    }
    if (fixed->dwFileType != expectedType) {
        fprintf(stderr, "the file type is %lu, not %lu\n", fixed->dwFileType, expectedType);
        ++failures;
    }

    for (size_t i = 0; i < sizeof strings / sizeof strings[0]; ++i) {
        char path[64];
        /* 0409 is US English and 04B0 is code page 1200, Unicode; strings stored under another
           language block are reported as missing. The longest name, OriginalFilename, needs 42 of
           the 64 bytes with its terminator. */
        snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", strings[i].name);
        const char* value = NULL;
        if (!VerQueryValueA(info, path, (void**)&value, &length)) value = NULL;
        printf("%s: %s\n", strings[i].name, value != NULL ? value : "(missing)");
        int matches = value != NULL && (strings[i].expected == NULL ? value[0] != '\0'
                                                                      : strcmp(value, strings[i].expected) == 0);
        if (!matches) {
            fprintf(stderr, "%s is not \"%s\"\n", strings[i].name,
                    strings[i].expected != NULL ? strings[i].expected : "(any text)");
            ++failures;
        }
    }
    free(info);
    return failures == 0 ? 0 : 1;
}
