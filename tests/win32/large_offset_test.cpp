// File offsets of 2 GiB and more: an IFD up there is found, listed, sized
// and repaired. Positions are unsigned 32-bit offsets, and SetFilePointer
// reaches those above 2 GiB only with a high part.
//
// The files are sparse: a header at 0 and one IFD far out, nothing between.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "caller_text.h"
#include "taglens.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

constexpr std::uint32_t kStripOffset = 8;
constexpr std::uint32_t kHugeByteCount = 0xFFFFFFF0;
constexpr std::uint16_t kEntryCount = 4;

// The IFD: its count, four entries and a zero link.
Bytes farIfd() {
    return cat({le16(kEntryCount), entryBytes(kImageWidth, kShort, 1, 640), entryBytes(kImageLength, kLong, 1, 480),
                entryBytes(kStripOffsets, kLong, 1, kStripOffset),
                entryBytes(kStripByteCounts, kLong, 1, kHugeByteCount), le32(0)});
}

// Where the StripByteCounts value field of an IFD at `ifd` lies.
std::uint64_t byteCountField(std::uint32_t ifd) { return std::uint64_t{ifd} + 2 + 3 * 12 + 8; }

class SparseFile {
public:
    SparseFile(std::uint32_t ifd) {
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("taglens-far-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++) + ".tif"))
                    .string();
        handle_ = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        // Without this, Windows would write out the gigabytes of zeros.
        DWORD ignored = 0;
        DeviceIoControl(handle_, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        written_ = writeAt(0, header(ifd)) && writeAt(ifd, farIfd());
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    ~SparseFile() { DeleteFileA(path_.c_str()); }
    SparseFile(const SparseFile&) = delete;
    SparseFile& operator=(const SparseFile&) = delete;

    bool written() const { return written_; }
    const char* path() const { return path_.c_str(); }

    // Four bytes at a 64-bit offset, little-endian.
    std::uint32_t u32At(std::uint64_t offset) const {
        HANDLE in = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        unsigned char bytes[4] = {};
        DWORD got = 0;
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (in != INVALID_HANDLE_VALUE) {
            if (SetFilePointerEx(in, at, nullptr, FILE_BEGIN)) ReadFile(in, bytes, 4, &got, nullptr);
            CloseHandle(in);
        }
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }

private:
    bool writeAt(std::uint64_t offset, const Bytes& bytes) {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        DWORD put = 0;
        return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) &&
               WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
               put == bytes.size();
    }

    std::string path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool written_ = false;
};

class LargeOffsetTest : public testing::TestWithParam<std::uint32_t> {};

TEST_P(LargeOffsetTest, ListsTheFarIfd) {
    const std::uint32_t ifd = GetParam();
    SparseFile file(ifd);
    ASSERT_TRUE(file.written());
    ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
    TiffHeaderInfo header{};
    ASSERT_EQ(GetHeader(0, &header), ResultOk);
    EXPECT_EQ(header.firstIfdOffset, ifd);
    EXPECT_EQ(header.firstIfdEntryCount, kEntryCount);
    ASSERT_EQ(GetIFDCount(0), 1);
    TagInfo info;
    ASSERT_EQ(GetTag(0, 1, 2, &info, &header), ResultOk);
    EXPECT_EQ(info.ifdOffset, ifd);
    EXPECT_EQ(info.tag, kImageLength);
    EXPECT_EQ(info.text(), "480");
    EXPECT_EQ(CloseTIFF(0), ResultOk);
}

TEST_P(LargeOffsetTest, SizesTheFarIfd) {
    SparseFile file(GetParam());
    ASSERT_TRUE(file.written());
    std::int32_t width = 0, height = 0, xResolution = -1, yResolution = -1;
    ASSERT_EQ(GetTIFFWidth_Height_And_Resolution(0, file.path(), 1, &width, &height, &xResolution, &yResolution),
              ResultOk);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_P(LargeOffsetTest, RepairsTheFarStrip) {
    const std::uint32_t ifd = GetParam();
    SparseFile file(ifd);
    ASSERT_TRUE(file.written());
    const std::uint32_t length = ifd + static_cast<std::uint32_t>(farIfd().size());
    ASSERT_EQ(file.u32At(byteCountField(ifd)), kHugeByteCount);
    ASSERT_EQ(FixStripByteCounts(0, file.path(), length), ResultOk);
    EXPECT_EQ(file.u32At(byteCountField(ifd)), length - kStripOffset);
    EXPECT_EQ(file.u32At(4), ifd) << "the header is untouched";
}

INSTANTIATE_TEST_SUITE_P(Offsets, LargeOffsetTest,
                         testing::Values(0x7FFFFFF0u,    // the IFD straddles 2 GiB
                                         0x80000000u,    // at 2 GiB
                                         0xFFFFFF00u));  // just under 4 GiB

}  // namespace
