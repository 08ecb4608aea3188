// FixStripByteCounts: when it writes, exactly what, and when it refuses.
// Every case compares the whole file before and after: at most the four
// bytes of the StripByteCounts value field may change.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "listing.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

// The test file's first IFD: StripOffsets, then StripByteCounts (entry 1).
TiffBuilder strip(std::uint16_t type, std::uint32_t offset, std::uint32_t byteCount) {
    TiffBuilder b;
    b.ifd().raw(kStripOffsets, type, 1, offset).raw(kStripByteCounts, type, 1, byteCount);
    return b;
}

struct RepairCase {
    const char* name;
    std::function<TiffBuilder()> builder;
    std::uint32_t fileLength;
    std::int32_t result;
    bool writes;                 // the value field of `entry` becomes `written`
    std::uint32_t written = 0;
    std::size_t entry = 1;       // which entry of IFD 1 is the StripByteCounts written
};

void PrintTo(const RepairCase& c, std::ostream* out) { *out << c.name; }

class StripRepairTest : public testing::TestWithParam<RepairCase> {};

TEST_P(StripRepairTest, Repairs) {
    const RepairCase& c = GetParam();
    TiffBuilder builder = c.builder();
    Bytes before = builder.build();
    TempFile file(before);
    EXPECT_EQ(FixStripByteCounts(0, file.path(), c.fileLength), c.result);
    Bytes expected = before;
    if (c.writes) {
        Bytes value = le32(c.written);
        std::copy(value.begin(), value.end(), expected.begin() + builder.entryOffset(0, c.entry) + 8);
    }
    EXPECT_EQ(file.read(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StripRepairTest,
    testing::Values(
        RepairCase{"runs_past", [] { return strip(kLong, 8, 900); }, 600, ResultOk, true, 592},
        RepairCase{"ends_at_the_end", [] { return strip(kLong, 8, 900); }, 908, ResultOk, false},
        RepairCase{"one_byte_past", [] { return strip(kLong, 8, 900); }, 907, ResultOk, true, 899},
        RepairCase{"short_entries_get_four_bytes", [] { return strip(kShort, 8, 900); }, 600, ResultOk, true, 592},
        RepairCase{"a_count_of_all_ones_runs_past", [] { return strip(kLong, 8, 0xFFFFFFFF); }, 600, ResultOk,
                   true, 592},
        // The sum does not wrap: 0xFFFFFF00 + 0x200 runs past, from past the end.
        RepairCase{"strip_starting_past_the_length", [] { return strip(kLong, 0xFFFFFF00, 0x200); }, 600,
                   ResultFailed, false},
        RepairCase{"no_strip_byte_counts",
                   [] { TiffBuilder b; b.ifd().longValue(kStripOffsets, 8).shortValue(kImageWidth, 1); return b; },
                   600, ResultOk, false},
        RepairCase{"no_strip_offsets",
                   [] { TiffBuilder b; b.ifd().shortValue(kImageWidth, 1).longValue(kStripByteCounts, 900); return b; },
                   600, ResultFailed, false},
        RepairCase{"strips_as_arrays",
                   [] { TiffBuilder b; b.ifd().longs(kStripOffsets, {8, 400}).longs(kStripByteCounts, {900, 900}); return b; },
                   600, ResultFailed, false},
        RepairCase{"strip_values_of_another_type", [] { return strip(kByte, 8, 200); }, 100, ResultFailed, false},
        RepairCase{"the_last_entry_of_a_tag_counts",
                   [] {
                       TiffBuilder b;
                       b.ifd().longValue(kStripOffsets, 8).longValue(kStripByteCounts, 10).longValue(kStripByteCounts, 900);
                       return b;
                   },
                   600, ResultOk, true, 592, 2},
        RepairCase{"entry_past_the_callers_length", [] { return strip(kLong, 8, 900); }, 30, ResultFailed, false},
        RepairCase{"empty_first_ifd", [] { TiffBuilder b; b.ifd(); return b; }, 600, ResultFailed, false},
        RepairCase{"later_ifds_are_not_examined",
                   [] { TiffBuilder b = strip(kLong, 8, 10); b.ifd().longValue(kStripByteCounts, 900); return b; },
                   600, ResultOk, false}),
    [](const testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    Bytes bytes;
    std::uint32_t fileLength;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedRepairTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRepairTest, LeavesTheFileAlone) {
    TempFile file(GetParam().bytes);
    EXPECT_EQ(FixStripByteCounts(0, file.path(), GetParam().fileLength), ResultFailed);
    EXPECT_EQ(file.read(), GetParam().bytes);
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedRepairTest,
    testing::Values(
        RefusedCase{"not_a_tiff", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0}, 10},
        RefusedCase{"big_endian", cat({{'M', 'M'}, {0, 42}, {0, 0, 0, 8}}), 10},
        RefusedCase{"empty_file", {}, 10},
        RefusedCase{"first_offset_zero", header(0), 10},
        // StripByteCounts ends at 34; the file ends 2 bytes earlier: its value
        // field was never read whole.
        RefusedCase{"entry_cut_by_the_end_of_the_file", cut(strip(kLong, 8, 900).build(), 32), 40}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(StripRepair, NeverWritesAtAWrappedPosition) {
    // A sparse file just over 4 GiB whose first IFD lies at 0xFFFFFFEA: the
    // StripByteCounts entry at 0xFFFFFFF8 has its value field at offset
    // 2^32, which 32-bit positions read from offset 0, the header. The strip
    // "runs past", but writing there would overwrite the header.
    const std::uint32_t ifd = 0xFFFFFFEA;
    Bytes top = cat({le16(2), entryBytes(kStripOffsets, kLong, 1, 8), le16(kStripByteCounts), le16(kLong), le32(1)});
    TempFile file(header(ifd));
    {
        std::fstream out(file.path(), std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(ifd));
        out.write(reinterpret_cast<const char*>(top.data()), static_cast<std::streamsize>(top.size()));
        out.seekp(static_cast<std::streamoff>(0x100000010LL));
        out.put(0);
    }
    EXPECT_EQ(FixStripByteCounts(0, file.path(), 1000), ResultFailed);
    std::ifstream in(file.path(), std::ios::binary);
    Bytes start(8);
    in.read(reinterpret_cast<char*>(start.data()), 8);
    EXPECT_EQ(start, header(ifd));
}

TEST(StripRepair, AMissingFileFails) {
    EXPECT_EQ(FixStripByteCounts(0, "/nonexistent/taglens/file.tif", 100), ResultFailed);
}

TEST(StripRepair, ClosesAFileLeftOpen) {
    TempFile listed(strip(kLong, 8, 900).build());
    TempFile repaired(strip(kLong, 8, 900).build());
    ASSERT_EQ(OpenTIFF(0, listed.path()), ResultOk);
    ASSERT_EQ(FixStripByteCounts(0, repaired.path(), 600), ResultOk);
    EXPECT_EQ(CloseTIFF(0), ResultFailed) << "the listed file was closed";
}

}  // namespace
