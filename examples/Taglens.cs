// Taglens.cs -- declarations of TAGLENS.dll for C# and the other .NET
// languages.
//
// These declarations serve both widths unchanged. A process loads only a
// DLL of its own width, so put beside the program's .exe the TAGLENS.dll
// that it runs as: x64\bin\TAGLENS.dll for a program built AnyCPU (which
// runs 64-bit on 64-bit Windows, unless "Prefer 32-bit" is set) or x64;
// bin\TAGLENS.dll for one built x86 (<PlatformTarget>x86</PlatformTarget>,
// csc -platform:x86). With the wrong one the first call throws
// BadImageFormatException. Environment.Is64BitProcess tells which it is.
//
// What the width changes: only TiffTagInfo.Text, a pointer (IntPtr: 4 bytes
// at offset 24 on x86, 8 on x64, so the record is 28 or 32 bytes), and the
// calling convention (StdCall is the x86 one; on x64 the runtime ignores it,
// as there is one convention). Every other field and argument is 32 bits
// in both.
//
// Paths go to the DLL in the ANSI code page (CreateFileA). By default .NET
// maps a character that the code page lacks to a look-alike ("lodz.tif"
// for a Polish name), so the call would silently open another file: the
// path-taking imports set BestFitMapping = false and ThrowOnUnmappableChar
// = true, so such a name throws ArgumentException instead. Pass it by its
// short (8.3) path (GetShortPathName), which is ASCII.
//
// Text: TiffTagInfo.Text is the BSTR that GetTag hands over, held as an
// IntPtr. It holds the value's 8-bit bytes up to a NUL byte: read it with
// TextOf, and free it with FreeText (Marshal.FreeBSTR) when done; GetTag
// replaces the BSTR it is given, so one record can serve a whole listing.
// The library holds one open file for the whole process: calls must not
// overlap (use one thread, or a lock).
using System;
using System.Runtime.InteropServices;

namespace Taglens
{
    public static class Result
    {
        public const int Ok = 298;
        public const int Failed = 299;
        public const int NotTiff = 200;
        public const int WrongByteOrder = 201;
    }

    // The file header as GetHeader reads it; keep it and pass it to GetTag.
    [StructLayout(LayoutKind.Sequential, Pack = 4)]
    public struct TiffHeaderInfo
    {
        public byte ByteOrder0, ByteOrder1, ByteOrder2, ByteOrder3; // the first two bytes, then two zeros
        public int Version;
        public uint FirstIfdOffset;
        public int FirstIfdEntryCount;
    }

    // One directory entry as GetTag returns it: 28 bytes on x86, 32 on x64.
    [StructLayout(LayoutKind.Sequential)]
    public struct TiffTagInfo
    {
        public uint IfdOffset;
        public int IfdEntryCount;
        public int Tag;
        public int Type;       // the field type code (1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, ...)
        public int Count;
        public uint DataOffset;
        public IntPtr Text;    // a BSTR of 8-bit bytes: TextOf reads it, FreeText frees it
    }

    public static class Native
    {
        const string Dll = "TAGLENS.dll";

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        public static extern int GetHeader(int reserved, out TiffHeaderInfo header);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        public static extern int GetTag(int reserved, int ifdIndex, int entryIndex, ref TiffTagInfo info,
                                        ref TiffHeaderInfo header);

        // Paths go in the ANSI code page (CreateFileA); a name it cannot
        // hold throws rather than turning into another (see the top).
        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int OpenTIFF(int reserved, string path);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        public static extern int CloseTIFF(int reserved);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall)]
        public static extern int GetIFDCount(int reserved);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int GetTIFFWidth_Height_And_Resolution(int reserved, string path, uint ifdLimit,
                                                                     out int width, out int height,
                                                                     out int xResolution, out int yResolution);

        [DllImport(Dll, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int FixStripByteCounts(int reserved, string path, uint fileLength);

        // The text of an entry: its bytes up to the first NUL, in the ANSI
        // code page. Empty when GetTag has handed over nothing yet.
        public static string TextOf(ref TiffTagInfo info)
        {
            return info.Text == IntPtr.Zero ? "" : Marshal.PtrToStringAnsi(info.Text);
        }

        // Frees the record's BSTR; the record can then be used again.
        public static void FreeText(ref TiffTagInfo info)
        {
            if (info.Text != IntPtr.Zero) Marshal.FreeBSTR(info.Text);
            info.Text = IntPtr.Zero;
        }

        // Lists every entry of a file, each IFD read through a header record
        // that names the IFD before it, so that every GetTag walks one link
        // of the chain at most.
        public static void ListFile(string path, Action<int, int, TiffTagInfo, string> print)
        {
            if (OpenTIFF(0, path) != Result.Ok) throw new System.IO.IOException(path + ": cannot open");
            TiffTagInfo info = new TiffTagInfo();
            try
            {
                TiffHeaderInfo header;
                if (GetHeader(0, out header) != Result.Ok)
                    throw new System.IO.InvalidDataException(path + ": not a little-endian TIFF file");
                int ifds = GetIFDCount(0);
                TiffHeaderInfo here = header;
                bool hereIsThePreviousIfd = false;
                for (int ifd = 1; ifd <= ifds; ++ifd)
                {
                    // After an IFD without entries, whose offset no entry
                    // reported, the walk starts from the file's header.
                    int status = ifd == 1 ? GetTag(0, 1, 1, ref info, ref header)
                               : hereIsThePreviousIfd ? GetTag(0, 2, 1, ref info, ref here)
                               : GetTag(0, ifd, 1, ref info, ref header);
                    hereIsThePreviousIfd = status == Result.Ok;
                    if (!hereIsThePreviousIfd) continue;
                    here.FirstIfdOffset = info.IfdOffset;
                    here.FirstIfdEntryCount = info.IfdEntryCount;
                    for (int entry = 1; ; ++entry)
                    {
                        print(ifd, entry, info, TextOf(ref info));
                        if (entry >= here.FirstIfdEntryCount || GetTag(0, 1, entry + 1, ref info, ref here) != Result.Ok)
                            break;
                    }
                }
            }
            finally
            {
                FreeText(ref info);
                CloseTIFF(0);
            }
        }
    }
}
