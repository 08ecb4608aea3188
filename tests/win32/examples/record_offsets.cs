// Prints what Mono can tell about examples/Taglens.cs without Windows: the
// offsets of the records' fields and their sizes (Marshal.OffsetOf,
// Marshal.SizeOf: the text field's size follows the process's pointers)
// and the size of a pointer, in record_offsets.c's lines; then each
// DllImport as "import NAME ARGUMENTS CONVENTION DLL", with its string
// mapping for those that take a string, sorted.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using Taglens;

static class RecordOffsets
{
    static string Offsets(Type record, params string[] fields)
    {
        return string.Join(" ", fields.Select(f => Marshal.OffsetOf(record, f).ToInt32().ToString()).ToArray());
    }

    static void Main()
    {
        Console.WriteLine("TiffHeaderInfo " +
            Offsets(typeof(TiffHeaderInfo), "ByteOrder0", "Version", "FirstIfdOffset", "FirstIfdEntryCount") +
            " size " + Marshal.SizeOf(typeof(TiffHeaderInfo)));
        Console.WriteLine("TiffTagInfo " +
            Offsets(typeof(TiffTagInfo), "IfdOffset", "IfdEntryCount", "Tag", "Type", "Count", "DataOffset", "Text") +
            " size " + Marshal.SizeOf(typeof(TiffTagInfo)));
        Console.WriteLine("pointer " + IntPtr.Size);
        var imports = new List<string>();
        foreach (MethodInfo method in typeof(Native).GetMethods(BindingFlags.Public | BindingFlags.Static))
        {
            var import = (DllImportAttribute)Attribute.GetCustomAttribute(method, typeof(DllImportAttribute));
            if (import == null) continue;
            string line = "import " + (import.EntryPoint ?? method.Name) + " " + method.GetParameters().Length + " " +
                          import.CallingConvention + " " + import.Value;
            if (method.GetParameters().Any(p => p.ParameterType == typeof(string)))
                line += " BestFitMapping=" + import.BestFitMapping + " ThrowOnUnmappableChar=" + import.ThrowOnUnmappableChar;
            imports.Add(line);
        }
        imports.Sort(StringComparer.Ordinal);
        foreach (string line in imports) Console.WriteLine(line);
    }
}
