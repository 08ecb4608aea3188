#!/usr/bin/env python3
"""taglens_ctypes.py -- lists every entry of a TIFF file through TAGLENS
with Python's ctypes, as list_file.c does, line for line.

    python taglens_ctypes.py photo.tif

Which library it loads:
  Windows  the TAGLENS.dll of the interpreter's width (a 64-bit Python, the
           usual one, cannot load a 32-bit DLL, nor the reverse): from this
           SDK, x64\\bin\\TAGLENS.dll for 64-bit Python and bin\\TAGLENS.dll
           for 32-bit Python, else TAGLENS.dll from the DLL search path.
           WinDLL: the exports use the Windows API convention.
  Linux    libtaglens.so.1 from the loader's path (the taglens package).
           CDLL.
TAGLENS_LIBRARY, when set, names the library file instead.

Records: every field is 32 bits wide but TiffTagInfo.text, a pointer (4
bytes on x86, 8 on x64; c_void_p takes the interpreter's width), so the
record is 28 or 32 bytes. The text is 8-bit, up to a NUL: on Windows a BSTR
that SysFreeString frees, on Linux a malloc'd char* that free() frees.

Paths: on Windows the DLL opens paths in the ANSI code page; a name that the
code page cannot hold raises UnicodeEncodeError here (Python's "mbcs" codec
maps no character to a look-alike) rather than opening another file. Pass
such a name by its short (8.3) path.
"""
import ctypes
import os
import struct
import sys

RESULT_OK = 298
RESULT_FAILED = 299
RESULT_NOT_TIFF = 200
RESULT_WRONG_BYTE_ORDER = 201


class TiffHeaderInfo(ctypes.Structure):
    """The file header as GetHeader reads it: 16 bytes."""
    _fields_ = [("byteOrder", ctypes.c_char * 4),
                ("version", ctypes.c_int32),
                ("firstIfdOffset", ctypes.c_uint32),
                ("firstIfdEntryCount", ctypes.c_int32)]


class TiffTagInfo(ctypes.Structure):
    """One directory entry as GetTag returns it: 28 bytes on x86, 32 on x64."""
    _fields_ = [("ifdOffset", ctypes.c_uint32),
                ("ifdEntryCount", ctypes.c_int32),
                ("tag", ctypes.c_int32),
                ("type", ctypes.c_int32),
                ("count", ctypes.c_int32),
                ("dataOffset", ctypes.c_uint32),
                ("text", ctypes.c_void_p)]


assert ctypes.sizeof(TiffHeaderInfo) == 16
assert TiffTagInfo.text.offset == 24 and ctypes.sizeof(TiffTagInfo) == 24 + ctypes.sizeof(ctypes.c_void_p)


def load():
    """The library and the function that frees a text it handed over."""
    named = os.environ.get("TAGLENS_LIBRARY")
    if sys.platform == "win32":
        if named is None:
            sdk = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
            width = "x64" if struct.calcsize("P") == 8 else ""
            candidate = os.path.join(sdk, width, "bin", "TAGLENS.dll")
            named = candidate if os.path.exists(candidate) else "TAGLENS.dll"
        library = ctypes.WinDLL(named)
        free_text = ctypes.windll.oleaut32.SysFreeString
    else:
        library = ctypes.CDLL(named or "libtaglens.so.1")
        free_text = ctypes.CDLL(None).free
    free_text.argtypes = [ctypes.c_void_p]
    free_text.restype = None
    for name, arguments in [
            ("GetHeader", [ctypes.c_int32, ctypes.POINTER(TiffHeaderInfo)]),
            ("GetTag", [ctypes.c_int32, ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(TiffTagInfo),
                        ctypes.POINTER(TiffHeaderInfo)]),
            ("OpenTIFF", [ctypes.c_int32, ctypes.c_char_p]),
            ("CloseTIFF", [ctypes.c_int32]),
            ("GetIFDCount", [ctypes.c_int32])]:
        function = getattr(library, name)
        function.argtypes = arguments
        function.restype = ctypes.c_int32
    return library, free_text


def encode_path(path):
    """The path's bytes as the library opens them."""
    if sys.platform == "win32":
        return path.encode("mbcs")  # strict: no look-alike characters
    return os.fsencode(path)


def list_file(library, free_text, path, out):
    """Prints every entry of the file at `path`, as list_file.c does.
    Returns the exit status."""
    if library.OpenTIFF(0, encode_path(path)) != RESULT_OK:
        sys.stderr.write("%s: cannot open\n" % path)
        return 1
    header = TiffHeaderInfo()
    if library.GetHeader(0, ctypes.byref(header)) != RESULT_OK:
        sys.stderr.write("%s: not a little-endian TIFF file\n" % path)
        library.CloseTIFF(0)
        return 1
    ifds = library.GetIFDCount(0)
    info = TiffTagInfo()  # text NULL: GetTag replaces it
    # `here` names the IFD read last as its first IFD, so that the next
    # IFD is its IFD 2, one link away (list_file.c says why).
    here = TiffHeaderInfo.from_buffer_copy(header)
    here_is_the_previous_ifd = False
    try:
        for ifd in range(1, ifds + 1):
            if ifd == 1:
                status = library.GetTag(0, 1, 1, ctypes.byref(info), ctypes.byref(header))
            elif here_is_the_previous_ifd:
                status = library.GetTag(0, 2, 1, ctypes.byref(info), ctypes.byref(here))
            else:
                status = library.GetTag(0, ifd, 1, ctypes.byref(info), ctypes.byref(header))
            here_is_the_previous_ifd = status == RESULT_OK
            if status != RESULT_OK:
                continue  # an IFD without entries
            here.firstIfdOffset = info.ifdOffset
            here.firstIfdEntryCount = info.ifdEntryCount
            entry = 1
            while True:
                text = ctypes.string_at(info.text) if info.text else b""
                out.write(b"IFD %d at %d entry %d: tag %d type %d count %d text %s\n" % (
                    ifd, here.firstIfdOffset, entry, info.tag, info.type, info.count, text))
                if entry >= here.firstIfdEntryCount or \
                        library.GetTag(0, 1, entry + 1, ctypes.byref(info), ctypes.byref(here)) != RESULT_OK:
                    break
                entry += 1
    finally:
        if info.text:
            free_text(info.text)
    return 0 if library.CloseTIFF(0) == RESULT_OK else 1


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: %s FILE\n" % sys.argv[0])
        return 2
    library, free_text = load()
    out = sys.stdout.buffer
    status = list_file(library, free_text, sys.argv[1], out)
    out.flush()
    return status


if __name__ == "__main__":
    sys.exit(main())
