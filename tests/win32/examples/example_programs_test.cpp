// The C programs of the SDK zip's examples/ folder, built from the zip
// against its header and import library (build_c_examples.cmake) and run
// beside its TAGLENS.dll: list_file.exe lists each file exactly as the
// documented calling order does, and fix_strip.exe tells a repair that does
// not apply from one that failed. The folder of the built programs comes in
// TAGLENS_EXAMPLES_DIR.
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

TEST_F(ExamplePrograms, FixStripTellsARepairThatDoesNotApplyFromAFailure) {
    const RepairCase cases[] = {
        {"strip past the end",
         TiffBuilder().ifd().longValue(kStripOffsets, 8).longValue(kStripByteCounts, 100000).build(),
         "repaired, or nothing to repair", 0, true},
        {"strip within the file",
         TiffBuilder().ifd().longValue(kStripOffsets, 8).shortValue(kStripByteCounts, 4).build(),
         "repaired, or nothing to repair", 0, false},
        {"strips as arrays",
         TiffBuilder().ifd().longs(kStripOffsets, {8, 16}).longs(kStripByteCounts, {100000, 100000}).build(),
         "the repair does not apply (no single strip)", 0, false},
        {"no StripOffsets", TiffBuilder().ifd().longValue(kStripByteCounts, 100000).build(),
         "the repair does not apply (no single strip)", 0, false},
        {"strip starts past the end",
         TiffBuilder().ifd().longValue(kStripOffsets, 100000).longValue(kStripByteCounts, 10).build(),
         "the repair failed", 1, false},
        {"not a TIFF file", Bytes{'n', 'o', 't', ' ', 'T', 'I', 'F', 'F'}, "the repair failed", 1, false},
    };
    for (const RepairCase& c : cases) {
        TempFile file(c.file);
        const ProgramRun run = runExample("fix_strip", file.path());
        EXPECT_EQ(run.output, std::string(file.path()) + ": " + c.says + "\r\n") << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(file.read() != c.file, c.changes) << c.name;
    }
}

TEST_F(ExamplePrograms, FixStripFailsOnAMissingFile) {
    const ProgramRun run = runExample("fix_strip", "no such file.tif");
    EXPECT_EQ(run.output, "no such file.tif: the repair failed (cannot measure the file)\r\n");
    EXPECT_EQ(run.exitCode, 1u);
}

}  // namespace
