// The C programs of the SDK zip's examples/ folder, built from the zip
// against its header and import library (build_c_examples.cmake) and run
// beside its TAGLENS.dll: list_file.exe lists each file exactly as the
// documented calling order does, and fix_strip.exe tells a file the repair
// does not apply to (skipped, in the words of `taglens fix`) from a repair
// that failed, and repairs files of 2 GiB and more. The folder of the
// built programs comes in TAGLENS_EXAMPLES_DIR.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "caller_text.h"
#include "taglens.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

struct ProgramRun {
    DWORD exitCode;
    std::string output;  // stdout's bytes as the program wrote them
};

std::string examplesDir() {
    const char* dir = std::getenv("TAGLENS_EXAMPLES_DIR");
    return dir != nullptr ? dir : "";
}

// Runs an example program on one file, its stdout into a file of its own.
ProgramRun runExample(const std::string& program, const std::string& file) {
    const std::string dir = examplesDir();
    const std::string outputPath = dir + "\\" + program + ".out";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE) << outputPath;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::string command = "\"" + dir + "\\" + program + ".exe\" \"" + file + "\"";
    ProgramRun run{~0u, ""};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << command << ", error " << GetLastError();
    }
    CloseHandle(output);
    FILE* written = std::fopen(outputPath.c_str(), "rb");
    for (int c; written != nullptr && (c = std::fgetc(written)) != EOF;) run.output += static_cast<char>(c);
    if (written != nullptr) std::fclose(written);
    return run;
}

class ExamplePrograms : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(examplesDir().empty()) << "TAGLENS_EXAMPLES_DIR names no folder";
        for (const char* program : {"list_file.exe", "fix_strip.exe"})
            ASSERT_NE(GetFileAttributesA((examplesDir() + "\\" + program).c_str()), INVALID_FILE_ATTRIBUTES)
                << program << " is missing from " << examplesDir();
    }
};

// The listing in the documented order (every GetTag from the file's own
// header), in list_file's lines; printf in text mode ends them with CR LF.
std::string quadraticListing(const char* path) {
    std::string lines;
    TiffHeaderInfo header;
    EXPECT_EQ(OpenTIFF(0, path), ResultOk);
    EXPECT_EQ(GetHeader(0, &header), ResultOk);
    const std::int32_t ifds = GetIFDCount(0);
    TagInfo info;
    for (std::int32_t ifd = 1; ifd <= ifds; ++ifd)
        for (std::int32_t entry = 1; GetTag(0, ifd, entry, &info, &header) == ResultOk; ++entry) {
            char line[3000];
            std::snprintf(line, sizeof line, "IFD %d at %u entry %d: tag %d type %d count %d text %s\r\n", ifd,
                          info.ifdOffset, entry, info.tag, info.type, info.count, info.text().c_str());
            lines += line;
            if (entry >= info.ifdEntryCount) break;
        }
    EXPECT_EQ(CloseTIFF(0), ResultOk);
    return lines;
}

struct ListingCase {
    const char* name;
    Bytes file;
};

TEST_F(ExamplePrograms, ListFileListsAsTheDocumentedOrderDoes) {
    const ListingCase cases[] = {
        {"one IFD", TiffBuilder().ifd().shortValue(kImageWidth, 640).ascii(kSoftware, "TAGLENS").build()},
        {"three IFDs", TiffBuilder()
                           .ifd().shortValue(kImageWidth, 640).rational(kXResolution, 300, 1)
                           .ifd().longValue(kImageWidth, 160).shorts(kBitsPerSample, {8, 8, 8})
                           .ifd().shortValue(kPageNumber, 2).ascii(kImageDescription, std::string(130, 'd'))
                           .build()},
        // The IFD after an empty one is reached from the file's header.
        {"an empty IFD between two", TiffBuilder()
                                         .ifd().shortValue(kImageWidth, 1)
                                         .ifd()
                                         .ifd().shortValue(kImageWidth, 3).shortValue(kImageLength, 4)
                                         .build()},
        // IFD 1 at 8 links to IFD 2 at 26, which links back to 8: two IFDs.
        {"a chain that loops back",
         cat({header(8), le16(1), entryBytes(kImageWidth, kShort, 1, 1), le32(26),
              le16(1), entryBytes(kImageWidth, kShort, 1, 2), le32(8)})},
    };
    for (const ListingCase& c : cases) {
        TempFile file(c.file);
        const std::string expected = quadraticListing(file.path());
        ASSERT_FALSE(expected.empty()) << c.name;
        const ProgramRun run = runExample("list_file", file.path());
        EXPECT_EQ(run.exitCode, 0u) << c.name;
        EXPECT_EQ(run.output, expected) << c.name;
    }
}

struct RepairCase {
    const char* name;
    Bytes file;
    const char* says;   // after "<path>: "
    DWORD exitCode;
    bool changes;       // the file is written
};

TEST_F(ExamplePrograms, FixStripTellsASkippedFileFromAFailure) {
    const RepairCase cases[] = {
        {"strip past the end",
         TiffBuilder().ifd().longValue(kStripOffsets, 8).longValue(kStripByteCounts, 100000).build(),
         "repaired, or nothing to repair", 0, true},
        {"strip within the file",
         TiffBuilder().ifd().longValue(kStripOffsets, 8).shortValue(kStripByteCounts, 4).build(),
         "repaired, or nothing to repair", 0, false},
        {"strips as arrays",
         TiffBuilder().ifd().longs(kStripOffsets, {8, 16}).longs(kStripByteCounts, {100000, 100000}).build(),
         "skipped: the strips are not a single SHORT or LONG value each", 0, false},
        {"no StripOffsets", TiffBuilder().ifd().longValue(kStripByteCounts, 100000).build(),
         "skipped: no StripOffsets in the first IFD", 0, false},
        {"an empty first IFD", cat({header(8), le16(0), le32(0)}), "skipped: the first IFD has no entries", 0, false},
        {"no IFD", cat({header(0)}), "skipped: the file has no IFD", 0, false},
        {"strip starts past the end",
         TiffBuilder().ifd().longValue(kStripOffsets, 100000).longValue(kStripByteCounts, 10).build(),
         "the repair failed", 1, false},
        {"not a TIFF file", Bytes{'n', 'o', 't', ' ', 'T', 'I', 'F', 'F'}, "skipped: not a TIFF file", 0, false},
        {"big-endian", Bytes{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}, "skipped: big-endian TIFF files are not supported", 0,
         false},
        {"BigTIFF", Bytes{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0},
         "skipped: BigTIFF files are not supported", 0, false},
    };
    for (const RepairCase& c : cases) {
        TempFile file(c.file);
        const ProgramRun run = runExample("fix_strip", file.path());
        EXPECT_EQ(run.output, std::string(file.path()) + ": " + c.says + "\r\n") << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(file.read() != c.file, c.changes) << c.name;
    }
}

// A file of `length` bytes, sparse past `head`: the filesystem keeps only
// the head, whatever the length (FSCTL_SET_SPARSE on NTFS; under Wine the
// file is extended with ftruncate, which leaves a hole).
class SparseFile {
public:
    SparseFile(const Bytes& head, unsigned long long length) : file_(head) {
        HANDLE handle = CreateFileA(file_.path(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD ignored = 0;
        DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(length);
        EXPECT_TRUE(SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle))
            << "cannot make " << file_.path() << " " << length << " bytes long, error " << GetLastError();
        CloseHandle(handle);
    }
    const char* path() const { return file_.path(); }
    // The first `size` bytes.
    Bytes head(std::size_t size) const {
        Bytes bytes(size);
        FILE* file = std::fopen(file_.path(), "rb");
        if (file == nullptr || std::fread(bytes.data(), 1, size, file) != size) bytes.clear();
        if (file != nullptr) std::fclose(file);
        return bytes;
    }

private:
    TempFile file_;
};

// Lengths past 31 bits, which a long (32 bits on Windows) cannot hold: the
// repair writes the length less the strip's offset, and past 32 bits the
// file is skipped, as the tool does.
TEST_F(ExamplePrograms, FixStripMeasuresFilesPast2GiB) {
    constexpr std::uint32_t kStripOffset = 8;
    const Bytes tiff = TiffBuilder().ifd().longValue(kStripOffsets, kStripOffset).longValue(kStripByteCounts,
                                                                                              0xFFFFFFF0u).build();
    {
        const unsigned long long length = 0xA0000000ull;  // 2.5 GiB
        SparseFile file(tiff, length);
        const ProgramRun run = runExample("fix_strip", file.path());
        EXPECT_EQ(run.output, std::string(file.path()) + ": repaired, or nothing to repair\r\n");
        EXPECT_EQ(run.exitCode, 0u);
        TagInfo info;
        TiffHeaderInfo header;
        ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
        ASSERT_EQ(GetHeader(0, &header), ResultOk);
        ASSERT_EQ(GetIFDCount(0), 1);
        ASSERT_EQ(GetTag(0, 1, 2, &info, &header), ResultOk);
        EXPECT_EQ(info.tag, kStripByteCounts);
        EXPECT_EQ(info.text(), std::to_string(static_cast<std::int32_t>(length - kStripOffset)));
        EXPECT_EQ(CloseTIFF(0), ResultOk);
    }
    {
        SparseFile file(tiff, 0x120000000ull);  // 4.5 GiB
        const ProgramRun run = runExample("fix_strip", file.path());
        EXPECT_EQ(run.output, std::string(file.path()) +
                                  ": skipped: is larger than 4 GiB, past the reach of 32-bit TIFF offsets\r\n");
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(file.head(tiff.size()), tiff) << "a skipped file is not written";
    }
}

TEST_F(ExamplePrograms, FixStripFailsOnAMissingFile) {
    const ProgramRun run = runExample("fix_strip", "no such file.tif");
    EXPECT_EQ(run.output, "no such file.tif: the repair failed (cannot measure the file)\r\n");
    EXPECT_EQ(run.exitCode, 1u);
}

}  // namespace
