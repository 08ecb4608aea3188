/* Reads the VERSIONINFO resource of the DLL named on the command line with
 * GetFileVersionInfoA and VerQueryValueA, as Explorer and installers do,
 * and compares it with the project's version and names (compile
 * definitions from the build). Prints every field; exits 1 on a mismatch. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

struct StringField {
    const char* name;
    const char* expected; /* NULL: any text that is not empty */
};

static const struct StringField kStrings[] = {
    {"FileDescription", NULL},
    {"FileVersion", TAGLENS_VERSION},
    {"InternalName", "TAGLENS"},
    {"LegalCopyright", TAGLENS_LEGAL_COPYRIGHT},
    {"OriginalFilename", "TAGLENS.dll"},
    {"ProductName", "TAGLENS"},
    {"ProductVersion", TAGLENS_VERSION},
};

static void printVersion(const char* name, DWORD high, DWORD low) {
    printf("%s %u.%u.%u.%u\n", name, (unsigned)HIWORD(high), (unsigned)LOWORD(high), (unsigned)HIWORD(low),
           (unsigned)LOWORD(low));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DLL\n", argv[0]);
        return 2;
    }
    DWORD ignored;
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    void* info = size != 0 ? malloc(size) : NULL;
    if (info == NULL || !GetFileVersionInfoA(argv[1], 0, size, info)) {
        fprintf(stderr, "%s: no version resource\n", argv[1]);
        return 1;
    }
    int failures = 0;

    VS_FIXEDFILEINFO* fixed;
    UINT length;
    if (!VerQueryValueA(info, "\\", (void**)&fixed, &length) || length < sizeof *fixed) {
        fprintf(stderr, "no fixed file information\n");
        return 1;
    }
    const DWORD expectedHigh = MAKELONG(TAGLENS_VERSION_MINOR, TAGLENS_VERSION_MAJOR);
    const DWORD expectedLow = MAKELONG(0, TAGLENS_VERSION_PATCH);
    printVersion("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    printVersion("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    if (fixed->dwFileVersionMS != expectedHigh || fixed->dwFileVersionLS != expectedLow ||
        fixed->dwProductVersionMS != expectedHigh || fixed->dwProductVersionLS != expectedLow) {
        fprintf(stderr, "FILEVERSION or PRODUCTVERSION is not %s.0\n", TAGLENS_VERSION);
        ++failures;
    }
    if (fixed->dwFileType != VFT_DLL) {
        fprintf(stderr, "the file type is %lu, not VFT_DLL\n", fixed->dwFileType);
        ++failures;
    }

    for (size_t i = 0; i < sizeof kStrings / sizeof kStrings[0]; ++i) {
        char path[64];
        snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", kStrings[i].name);
        const char* value = NULL;
        if (!VerQueryValueA(info, path, (void**)&value, &length)) value = NULL;
        printf("%s: %s\n", kStrings[i].name, value != NULL ? value : "(missing)");
        int matches = value != NULL && (kStrings[i].expected == NULL ? value[0] != '\0'
                                                                      : strcmp(value, kStrings[i].expected) == 0);
        if (!matches) {
            fprintf(stderr, "%s is not \"%s\"\n", kStrings[i].name,
                    kStrings[i].expected != NULL ? kStrings[i].expected : "(any text)");
            ++failures;
        }
    }
    free(info);
    return failures == 0 ? 0 : 1;
}
