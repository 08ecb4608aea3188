/* A caller built for the MSVC ABI (clang --target=i686-pc-windows-msvc and
 * lld-link) from the SDK zip alone: include/taglens.h as shipped and
 * lib/TAGLENS.lib. There is no Windows SDK here, so the program declares
 * the few KERNEL32 and OLEAUT32 functions it calls itself, and it needs no
 * C run time (lld-link /nodefaultlib /entry:start).
 *
 * It lists every entry of one TIFF file in the documented calling order and
 * writes the same lines, byte for byte, as c_caller.c does through MinGW's
 * printf in text mode (each line ends with CR LF). */
#include "taglens.h"

typedef void* Handle;
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* bytes, unsigned long length,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) char* __stdcall GetCommandLineA(void);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int status);
/* A BSTR is the header's TaglensText. */
__declspec(dllimport) void __stdcall SysFreeString(TaglensText text);

#define STD_OUTPUT_HANDLE ((unsigned long)-11)

static char line[4096];
static unsigned long lineLength;

static void put(const char* text) {
    while (*text != '\0' && lineLength < sizeof line) line[lineLength++] = *text++;
}

static void putNumber(int32_t value) {
    char digits[12];
    int n = 0;
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    while (n > 0 && lineLength < sizeof line) line[lineLength++] = digits[--n];
}

static void putField(const char* label, int32_t value) {
    put(label);
    putNumber(value);
}

static void writeLine(void) {
    unsigned long written;
    put("\r\n");
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, lineLength, &written, 0);
    lineLength = 0;
}

/* The first argument of the command line: what follows the program's name,
 * without quotes. */
static char* firstArgument(char* command) {
    if (*command == '"') {
        ++command;
        while (*command != '\0' && *command != '"') ++command;
        if (*command == '"') ++command;
    } else {
        while (*command != '\0' && *command != ' ' && *command != '\t') ++command;
    }
    while (*command == ' ' || *command == '\t') ++command;
    if (*command == '"') {
        char* end = ++command;
        while (*end != '\0' && *end != '"') ++end;
        *end = '\0';
    }
    return command;
}

static unsigned int listFile(const char* path) {
    TiffHeaderInfo header;
    TiffTagInfo info;
    int32_t ifds, ifd, entry;
    if (*path == '\0') return 2;
    if (OpenTIFF(0, path) != ResultOk) return 1;
    if (GetHeader(0, &header) != ResultOk) {
        CloseTIFF(0);
        return 1;
    }
    info.text = 0;
    ifds = GetIFDCount(0);
    for (ifd = 1; ifd <= ifds; ++ifd) {
        for (entry = 1;; ++entry) {
            if (GetTag(0, ifd, entry, &info, &header) != ResultOk) break;
            putField("IFD ", ifd);
            putField(" entry ", entry);
            putField(": tag ", info.tag);
            putField(" type ", info.type);
            putField(" count ", info.count);
            put(" text ");
            put((const char*)info.text);
            writeLine();
            if (entry >= info.ifdEntryCount) break;
        }
    }
    SysFreeString(info.text);
    return CloseTIFF(0) == ResultOk ? 0 : 1;
}

void start(void) { ExitProcess(listFile(firstArgument(GetCommandLineA()))); }
