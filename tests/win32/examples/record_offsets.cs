// Prints what Mono can tell about examples/Taglens.cs without Windows: the
// offsets of the records' fields (Marshal.OffsetOf, up to the text field,
// whose own size follows the process's pointers) and the header record's
// size, in record_offsets.c's lines; then each DllImport as
// "import NAME ARGUMENTS CONVENTION", sorted.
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
            Offsets(typeof(TiffTagInfo), "IfdOffset", "IfdEntryCount", "Tag", "Type", "Count", "DataOffset", "Text"));
        var imports = new List<string>();
        foreach (MethodInfo method in typeof(Native).GetMethods(BindingFlags.Public | BindingFlags.Static))
        {
            var import = (DllImportAttribute)Attribute.GetCustomAttribute(method, typeof(DllImportAttribute));
            if (import == null) continue;
            imports.Add("import " + (import.EntryPoint ?? method.Name) + " " + method.GetParameters().Length + " " +
                        import.CallingConvention + " " + import.Value);
        }
        imports.Sort(StringComparer.Ordinal);
        foreach (string line in imports) Console.WriteLine(line);
    }
}
