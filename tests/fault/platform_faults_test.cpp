// Platform failures reach the caller: for every read, seek or write an
// export makes, failing that one call makes the export fail with its
// outputs untouched and nothing written.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "caller_text.h"
#include "memory_platform.h"
#include "taglens.h"
#include "tiff_builder.h"

using namespace tifftest;
namespace mem = memoryplatform;

namespace {

// These tests run the exports on a file held by the memory platform, which counts reads, seeks and
// writes and can make a chosen one fail. Most go through everyCallFails, which measures a run
// without faults and then repeats it with a different call failing each time. The later tests set
// a single fault by hand for cases such as a short write or a failed close. The library's open
// file outlives a test, so the fixture closes it before and after each one.
const char* const kPath = "scan.tif";

// Two IFDs with values in several 4 KiB blocks, so exports read more than once.
Bytes spreadOut() {
    return TiffBuilder()
        .ifd()
        .shortValue(kImageWidth, 640)
        .shortValue(kImageLength, 480)
        .longValue(kStripOffsets, 8)
        .longValue(kStripByteCounts, 90000)
        .ascii(kImageDescription, std::string(9000, 'd'))
        .rational(kXResolution, 300, 1)
        .rational(kYResolution, 300, 1)
        .ifd()
        .shortValue(kImageWidth, 160)
        .ascii(kSoftware, std::string(5000, 's'))
        .rational(kXResolution, 72, 1)
        .build();
}

class PlatformFaults : public testing::Test {
protected:
    void SetUp() override {
        // The result is ignored because usually no file is open here. Closing comes before the
        // reset so that the library lets go of its file while the old platform state still stands.
        CloseTIFF(0);
        mem::reset();
        mem::putFile(kPath, spreadOut());
    }
    void TearDown() override { CloseTIFF(0); }

    // Runs `exportCall` once without faults to count its platform calls,
    // then once per call with that call failing (`fail` selects which
    // kind); `failed` checks each faulty run.
    void everyCallFails(int mem::Faults::*fail, int mem::Calls::*counter, const std::function<void()>& prepare,
                        const std::function<void()>& exportCall, const std::function<void(int)>& failed) {
        // Preparation runs before the counters are read, so its own platform calls are not counted
        // as the export's.
        prepare();
        mem::Calls before = mem::calls();
        exportCall();
        int total = mem::calls().*counter - before.*counter;
        // With no calls to fail the loop below would check nothing and the test would pass
        // emptily.
        ASSERT_GT(total, 0);
        for (int n = 1; n <= total; ++n) {
            SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(total));
            // Each run starts from a fresh platform and file, so neither the last fault nor a
            // partial change carries over.
            mem::reset();
            mem::putFile(kPath, spreadOut());
            prepare();
            // The fault is given as a running call number, so it is set after the preparation: if
            // that made 3 reads, failing the export's second read means number 5.
            mem::faults().*fail = mem::calls().*counter + n;
            exportCall();
            failed(n);
        }
    }

    // GetHeader fills this during preparation, and the GetTag calls then pass it on.
    TiffHeaderInfo header_{};
};

// ASSERT macros need a function that returns void, and as a plain function this can be passed as
// the preparation step.
void openFile() { ASSERT_EQ(OpenTIFF(0, kPath), ResultOk); }

TEST_F(PlatformFaults, GetHeader) {
    for (auto kind : {std::make_pair(&mem::Faults::failRead, &mem::Calls::reads),
                      std::make_pair(&mem::Faults::failSeek, &mem::Calls::seeks)}) {
        TiffHeaderInfo record;
        std::int32_t result = 0;
        everyCallFails(
            kind.first, kind.second, openFile,
            [&] {
                // The record is refilled before each run, so a version other than -7 can only come
                // from the call being tested.
                record = TiffHeaderInfo{{'x'}, -7, 7, 7};
                result = GetHeader(0, &record);
            },
            [&](int) {
                EXPECT_EQ(result, ResultFailed);
                EXPECT_EQ(record.version, -7) << "the record stays untouched";
                EXPECT_EQ(GetIFDCount(0), 0) << "no header values are left to walk from";
            });
    }
}

TEST_F(PlatformFaults, GetIFDCount) {
    // Starting from -1 shows that the 0 expected later is really returned by the call.
    std::int32_t count = -1;
    everyCallFails(
        &mem::Faults::failRead, &mem::Calls::reads, [&] { openFile(); ASSERT_EQ(GetHeader(0, &header_), ResultOk); },
        [&] { count = GetIFDCount(0); }, [&](int) { EXPECT_EQ(count, 0); });
}

TEST_F(PlatformFaults, GetTag) {
    for (auto kind : {std::make_pair(&mem::Faults::failRead, &mem::Calls::reads),
                      std::make_pair(&mem::Faults::failSeek, &mem::Calls::seeks)}) {
        for (int entry : {2, 3}) {  // IFD 2's long text, its rational
            TagInfo info;
            std::int32_t result = 0;
            everyCallFails(
                kind.first, kind.second,
                [&] {
                    openFile();
                    ASSERT_EQ(GetHeader(0, &header_), ResultOk);
                    ASSERT_EQ(GetIFDCount(0), 2);
                },
                [&] {
                    // The old text is freed first, so the record starts with a null pointer and a
                    // failed call that handed over a string would show.
                    freeText(info);
                    info.tag = -7;
                    result = GetTag(0, 2, entry, &info, &header_);
                },
                [&](int) {
                    EXPECT_EQ(result, ResultFailed);
                    EXPECT_EQ(info.tag, -7);
                    // The base class is named because TagInfo has a text() function that hides the
                    // pointer of the same name.
                    EXPECT_EQ(info.TiffTagInfo::text, nullptr);
                });
        }
    }
}

TEST_F(PlatformFaults, SizeQuery) {
    std::int32_t out[4];
    std::int32_t result = 0;
    // The preparation is empty because this export takes a path and opens the file itself.
    everyCallFails(
        &mem::Faults::failRead, &mem::Calls::reads, [] {},
        [&] {
            out[0] = out[1] = out[2] = out[3] = -7;
            result = GetTIFFWidth_Height_And_Resolution(0, kPath, 2, &out[0], &out[1], &out[2], &out[3]);
        },
        [&](int) {
            EXPECT_EQ(result, ResultFailed);
            EXPECT_EQ(out[0], -7);
            EXPECT_EQ(out[3], -7);
        });
}

TEST_F(PlatformFaults, RepairWritesNothingAfterAFailure) {
    const Bytes original = spreadOut();
    for (auto kind : {std::make_pair(&mem::Faults::failRead, &mem::Calls::reads),
                      std::make_pair(&mem::Faults::failSeek, &mem::Calls::seeks),
                      std::make_pair(&mem::Faults::failWrite, &mem::Calls::writes)}) {
        std::int32_t result = 0;
        // Passing 6000 makes the repair write to this file, and the failWrite round depends on
        // that: everyCallFails stops if a fault-free run makes no write.
        everyCallFails(
            kind.first, kind.second, [] {}, [&] { result = FixStripByteCounts(0, kPath, 6000); },
            [&](int) {
                EXPECT_EQ(result, ResultFailed);
                EXPECT_EQ(mem::file(kPath), original);
            });
    }
}

TEST_F(PlatformFaults, RepairNoticesAShortWrite) {
    mem::faults().shortWrite = 1;
    // Only the result is checked here, since part of the data may already be in the file.
    EXPECT_EQ(FixStripByteCounts(0, kPath, 6000), ResultFailed);
}

TEST_F(PlatformFaults, RepairReportsAFailedClose) {
    mem::faults().failClose = true;
    // Unlike the failures above, this one comes after the write, so a failed result does not mean
    // an unchanged file.
    EXPECT_EQ(FixStripByteCounts(0, kPath, 6000), ResultFailed);
    EXPECT_NE(mem::file(kPath), spreadOut()) << "the repair itself was written";
}

TEST_F(PlatformFaults, CloseReportsAFailedClose) {
    ASSERT_EQ(OpenTIFF(0, kPath), ResultOk);
    mem::faults().failClose = true;
    EXPECT_EQ(CloseTIFF(0), ResultFailed);
    EXPECT_EQ(CloseTIFF(0), ResultFailed) << "the file is gone either way";
}

TEST_F(PlatformFaults, AFailedTextHandOverLeavesTheRecordAlone) {
    openFile();
    ASSERT_EQ(GetHeader(0, &header_), ResultOk);
    ASSERT_EQ(GetIFDCount(0), 2);
    TagInfo info;
    // This first call gives the record a live string, which the failing call must neither free nor
    // replace.
    ASSERT_EQ(GetTag(0, 1, 1, &info, &header_), ResultOk);
    TiffTagInfo before = info;
    mem::faults().failText = true;
    // Entry 6 is the X resolution, which would read "300/1". For the old string to survive, the
    // new one has to be obtained before the old is given up.
    EXPECT_EQ(GetTag(0, 1, 6, &info, &header_), ResultFailed);
    EXPECT_EQ(std::memcmp(&before, static_cast<TiffTagInfo*>(&info), sizeof before), 0);
    EXPECT_EQ(info.text(), "640") << "the caller's old string is still valid";
}

}  // namespace
