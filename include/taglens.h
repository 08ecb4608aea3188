/* taglens.h -- the interface of the TAGLENS TIFF inspection library.
 *
 * TAGLENS reads the structure of little-endian ("II") TIFF files without
 * decoding their images: the header, the chain of image file directories
 * (IFDs), every directory entry with its value rendered as text, width,
 * height and resolution in one call, and one repair (a single strip whose
 * StripByteCounts runs past the end of the file).
 *
 * The library holds one open file and one set of values for the whole
 * process. Calls must not overlap; there is no locking.
 *
 * Calling order for listing a file:
 *   OpenTIFF, GetHeader, GetIFDCount, then GetTag for every IFD from 1 to
 *   the count and every entry from 1 to ifdEntryCount, then CloseTIFF.
 * GetTIFFWidth_Height_And_Resolution and FixStripByteCounts stand alone:
 * each opens and closes its own file (and closes one left open before).
 *
 * Every export takes an ignored `reserved` argument first; pass anything.
 * Pointers are not checked: they must point to storage the caller owns.
 */
#ifndef TAGLENS_H
#define TAGLENS_H

#if defined(_MSC_VER) && _MSC_VER < 1600
   /* Visual C++ before 2010 has no <stdint.h>; its int is 32 bits. */
   typedef __int32 int32_t;
   typedef unsigned __int32 uint32_t;
#else
#  include <stdint.h>
#endif

#include <stddef.h>

/* TAGLENS_VERSION_MAJOR, _MINOR, _PATCH and TAGLENS_VERSION_STRING. */
#include "taglens_version.h"

#if defined(_WIN32) && !(defined(_M_IX86) || defined(__i386__) || defined(_M_X64) || defined(__x86_64__))
   /* TAGLENS.dll is built for x86 (bin/) and x64 (x64/bin/); a process
    * loads only DLLs of its own machine. */
#  error "TAGLENS.dll exists for x86 and x64 Windows only: build the program for one of them"
#endif

#if defined(_WIN32)
   /* The Windows API calling convention: on x86 the callee removes its
    * arguments (and the linker names are decorated, _GetHeader@8); x64 has
    * one convention, which x64 compilers take __stdcall for. The exports are named in TAGLENS.dll's module-definition file, and
    * callers bind through an import library (TAGLENS.lib, libTAGLENS.dll.a)
    * or by GetProcAddress, so the declarations need no dllexport/dllimport. */
#  define TAGLENS_CALL __stdcall
#  define TAGLENS_API
   /* A BSTR. BSTR is OLECHAR*, and OLECHAR is wchar_t for every Windows
    * compiler, so the header needs no Windows header and a caller's BSTR
    * passes as it is. */
   typedef wchar_t* TaglensText;
#else
#  define TAGLENS_CALL
#  define TAGLENS_API __attribute__((visibility("default")))
   typedef char* TaglensText;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes, returned by every export except GetIFDCount. */
enum {
    ResultOk = 298,             /* the operation succeeded */
    ResultFailed = 299,         /* the operation failed */
    ResultNotTiff = 200,        /* header: the version byte is not 42 */
    ResultWrongByteOrder = 201  /* header: version 42, byte order not "II" */
};

/* The file header as GetHeader reads it. 16 bytes, no padding. */
typedef struct TiffHeaderInfo {
    char byteOrder[4];          /* the file's first two bytes, then two NULs */
    int32_t version;            /* low byte of the version word, sign-extended */
    uint32_t firstIfdOffset;    /* 0 when the header is not accepted */
    int32_t firstIfdEntryCount; /* 0 when the header is not accepted */
} TiffHeaderInfo;

/* One directory entry as GetTag returns it. Every field has a fixed width
 * but `text`, a pointer:
 *   field          x86 (and 32-bit POSIX)   x64 (and 64-bit POSIX)
 *   ifdOffset      0                         0
 *   ifdEntryCount  4                         4
 *   tag            8                         8
 *   type           12                        12
 *   count          16                        16
 *   dataOffset     20                        20
 *   text           24, 4 bytes               24, 8 bytes
 *   size           28                        32
 * so a caller that declares the record itself must give `text` the size of
 * a pointer (IntPtr in .NET, LongPtr in 64-bit VBA). */
typedef struct TiffTagInfo {
    uint32_t ifdOffset;         /* file offset of the IFD holding the entry */
    int32_t ifdEntryCount;      /* number of entries of that IFD */
    int32_t tag;                /* 0..65535 */
    int32_t type;               /* field type code, 0..65535 */
    int32_t count;              /* value count; 0 for types outside 1-5 */
    uint32_t dataOffset;        /* where the values lie when they do not fit
                                   in the entry, else 0 */
    TaglensText text;           /* the value as text, owned by the caller */
} TiffTagInfo;

/* The layouts above, held at compile time (a negative array size is the
 * error a C89 compiler can give). */
#define TAGLENS_LAYOUT_HOLDS(name, condition) typedef char name[(condition) ? 1 : -1]
TAGLENS_LAYOUT_HOLDS(taglens_header_info_is_16_bytes, sizeof(TiffHeaderInfo) == 16);
TAGLENS_LAYOUT_HOLDS(taglens_tag_info_text_at_24, offsetof(TiffTagInfo, text) == 24);
TAGLENS_LAYOUT_HOLDS(taglens_tag_info_is_24_bytes_and_a_pointer,
                     sizeof(TiffTagInfo) == 24 + sizeof(void*));
#undef TAGLENS_LAYOUT_HOLDS

/* The text contract.
 * Text is 8-bit, NUL-terminated, at most 2047 characters, with a single
 * carriage return "\r" as line break.
 * POSIX: `text` is NULL or a pointer from malloc that the caller owns.
 *   GetTag replaces it as realloc would (the old pointer is dead afterwards
 *   unless GetTag fails) with the text up to its NUL, NUL-terminated. The
 *   caller frees it with free().
 * Windows: `text` is a BSTR (NULL or from SysAllocString) that the caller
 *   owns; GetTag hands the text over with SysReAllocString and the string
 *   starts with the text's bytes up to their NUL. Free with SysFreeString.
 */

TAGLENS_API int32_t TAGLENS_CALL GetHeader(int32_t reserved, TiffHeaderInfo* out);
/* Reads and checks the header of the file opened by OpenTIFF and fills
 * *out, also when the header is not accepted.
 * Returns ResultOk; ResultNotTiff when the version byte is not 42 (a
 * big-endian "MM" file reads as version 0); ResultWrongByteOrder for
 * version 42 without "II"; ResultFailed when no file is open or a read
 * fails, leaving *out untouched. */

TAGLENS_API int32_t TAGLENS_CALL GetTag(int32_t reserved, int32_t ifdIndex,
                                        int32_t entryIndex, TiffTagInfo* out,
                                        const TiffHeaderInfo* header);
/* Fills *out with entry `entryIndex` (from 1) of IFD `ifdIndex` (from 1).
 * `header` is the record GetHeader filled; its firstIfdOffset and
 * firstIfdEntryCount are trusted as they are.
 * Returns ResultOk; ResultFailed, with *out untouched, when ifdIndex is
 * outside 1..(last GetIFDCount result), the IFD or entry does not exist,
 * a read fails or the text cannot be handed over. */

TAGLENS_API int32_t TAGLENS_CALL OpenTIFF(int32_t reserved, const char* path);
/* Opens `path` for reading, closing a file left open before.
 * Returns ResultOk; ResultFailed when it cannot be opened or is not a
 * regular file. */

TAGLENS_API int32_t TAGLENS_CALL CloseTIFF(int32_t reserved);
/* Closes the file opened by OpenTIFF.
 * Returns ResultOk; ResultFailed when no file is open or the close fails. */

TAGLENS_API int32_t TAGLENS_CALL GetIFDCount(int32_t reserved);
/* Counts the distinct IFDs of the open file's chain (a chain that loops
 * back ends at the first IFD seen twice) and remembers the count for
 * GetTag. Returns the count; 0 when no file is open, no header was
 * accepted, the first IFD offset is 0 or a read fails. */

TAGLENS_API int32_t TAGLENS_CALL GetTIFFWidth_Height_And_Resolution(
    int32_t reserved, const char* path, uint32_t ifdLimit, int32_t* width,
    int32_t* height, int32_t* xResolution, int32_t* yResolution);
/* Opens `path`, reads the entries of at most `ifdLimit` IFDs (later IFDs
 * overwrite what earlier ones set), closes it and stores ImageWidth,
 * ImageLength and the numerators of XResolution and YResolution.
 * Returns ResultOk; ResultFailed, with the outputs untouched, when the
 * file cannot be opened, its header is not accepted, a read fails or the
 * IFDs read hold more than 2^26 entries in all. */

TAGLENS_API int32_t TAGLENS_CALL FixStripByteCounts(int32_t reserved,
                                                    const char* path,
                                                    uint32_t fileLength);
/* Opens `path` for update and, when the first IFD's single strip
 * (StripOffsets and StripByteCounts both SHORT or LONG with count 1) runs
 * past `fileLength`, rewrites the 4-byte StripByteCounts value field to
 * fileLength - StripOffsets. At most those four bytes change.
 * Returns ResultOk when the strip needed nothing, there is no
 * StripByteCounts entry, or the repair was written; ResultFailed when the
 * file cannot be opened, its header is not accepted, the first IFD is
 * missing or empty, the strips are not a single SHORT/LONG value, the
 * strip starts past fileLength, the entries lie past the end of the file
 * or of fileLength, or a read, write or close fails. */

#ifdef __cplusplus
}
#endif

#endif /* TAGLENS_H */
