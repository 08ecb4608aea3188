// What other programs may do with a file while the library holds it, and
// that the stand-alone exports leave no handle behind.
//
// A file open for reading lets others write it but not read it; a file open
// for update lets others read it but not write it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "taglens.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

// A single strip that runs past the end of the file: FixStripByteCounts
// writes to it.
Bytes stripPastTheEnd() {
    constexpr std::uint32_t kStripOffset = 8;
    return TiffBuilder()
        .ifd()
        .shortValue(kImageWidth, 640)
        .longValue(kStripOffsets, kStripOffset)
        .longValue(kStripByteCounts, 100000)
        .build();
}

// Another program's handle on the file, sharing everything itself.
class OtherHandle {
public:
    OtherHandle(const char* path, DWORD access)
        : handle_(CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(GetLastError()) {}
    ~OtherHandle() {
        if (opened()) CloseHandle(handle_);
    }
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;

    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }

private:
    HANDLE handle_;
    DWORD error_;
};

TEST(ShareModes, AnOpenTiffFileMayBeWrittenButNotRead) {
    TempFile file(stripPastTheEnd());
    ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
    {
        OtherHandle reader(file.path(), GENERIC_READ);
        EXPECT_FALSE(reader.opened());
        EXPECT_EQ(reader.error(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        OtherHandle writer(file.path(), GENERIC_WRITE);
        EXPECT_TRUE(writer.opened()) << "error " << writer.error();
    }
    EXPECT_EQ(CloseTIFF(0), ResultOk);
    OtherHandle reader(file.path(), GENERIC_READ);
    EXPECT_TRUE(reader.opened()) << "CloseTIFF released the file";
}

TEST(ShareModes, OpenTiffFailsWhileAnotherProgramReads) {
    TempFile file(stripPastTheEnd());
    {
        OtherHandle reader(file.path(), GENERIC_READ);
        ASSERT_TRUE(reader.opened());
        EXPECT_EQ(OpenTIFF(0, file.path()), ResultFailed);
        // The size query opens the file as OpenTIFF does.
        std::int32_t width = 0, height = 0, xResolution = 0, yResolution = 0;
        EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, file.path(), 1, &width, &height, &xResolution, &yResolution),
                  ResultFailed);
    }
    {
        OtherHandle writer(file.path(), GENERIC_WRITE);
        ASSERT_TRUE(writer.opened());
        EXPECT_EQ(OpenTIFF(0, file.path()), ResultOk);
        EXPECT_EQ(CloseTIFF(0), ResultOk);
    }
}

TEST(ShareModes, TheRepairWaitsForNoReaderButRefusesAnotherWriter) {
    TempFile file(stripPastTheEnd());
    const Bytes before = file.read();
    const std::uint32_t length = static_cast<std::uint32_t>(before.size());
    {
        OtherHandle writer(file.path(), GENERIC_WRITE);
        ASSERT_TRUE(writer.opened());
        EXPECT_EQ(FixStripByteCounts(0, file.path(), length), ResultFailed);
    }
    EXPECT_EQ(file.read(), before) << "a refused repair writes nothing";
    {
        OtherHandle reader(file.path(), GENERIC_READ);
        ASSERT_TRUE(reader.opened());
        EXPECT_EQ(FixStripByteCounts(0, file.path(), length), ResultOk);
    }
    EXPECT_NE(file.read(), before);
}

TEST(ShareModes, StandAloneExportsCloseAFileLeftOpen) {
    TempFile file(stripPastTheEnd());
    const std::uint32_t length = static_cast<std::uint32_t>(file.read().size());

    // A handle left open by OpenTIFF shares writing only: had it leaked, the
    // size query could not open the file for reading.
    ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
    std::int32_t width = 0, height = 0, xResolution = 0, yResolution = 0;
    EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, file.path(), 1, &width, &height, &xResolution, &yResolution),
              ResultOk);
    EXPECT_EQ(width, 640);
    EXPECT_TRUE(OtherHandle(file.path(), GENERIC_READ).opened()) << "the size query left the file open";

    ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
    EXPECT_EQ(FixStripByteCounts(0, file.path(), length), ResultOk);
    EXPECT_NE(file.read(), stripPastTheEnd()) << "the repair was written";
    EXPECT_TRUE(DeleteFileA(file.path())) << "the repair left the file open, error " << GetLastError();
    EXPECT_EQ(CloseTIFF(0), ResultFailed) << "nothing is open after a stand-alone export";
}

}  // namespace
