// The POSIX layer's own failure paths, run for real: the core and the POSIX
// layer are linked into this test, and its system calls (posixCalls) are
// replaced with stand-ins that are interrupted or fail before or instead of
// calling the real ones. An interrupted call is retried and changes no
// answer; a call that fails makes the export fail, with its outputs
// untouched and the file unchanged, and is not retried forever.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "caller_text.h"
#include "frame/posix_calls.h"
#include "taglens.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace tifftest;
using taglens::kSystemCalls;
using taglens::posixCalls;

namespace {

// What the stand-ins do. The first `interrupted*` calls of a kind fail with
// EINTR; a kind that `fails` fails with EIO on every later call.
struct Faults {
    // These are compared with the running totals in Calls, so a count of 3 means the first three
    // calls since Calls was last reset.
    int interruptedOpens = 0, interruptedReads = 0, interruptedWrites = 0;
    bool fstatFails = false, readFails = false, writeFails = false, closeFails = false;
    bool writeStoresNothing = false;  // pwrite returns 0
    bool writesOneByte = false;       // each pwrite stores one byte of what it is given
};
struct Calls {
    // Every attempt counts, including interrupted and failed ones, which lets a test tell one try
    // from a retry.
    int opens = 0, fstats = 0, reads = 0, writes = 0, closes = 0;
};
Faults faults;
Calls calls;

// A row of a table of faults: its name, and what it sets.
struct FaultCase {
    const char* name;
    // A plain function pointer, so the lambdas in the tables cannot capture anything and work only
    // on the Faults they are given.
    void (*arm)(Faults&);
};

// Reports an error as the system does, with errno set and -1 returned. The caller can tell a retry
// from a real failure only by errno.
int interrupted() {
    errno = EINTR;
    return -1;
}
int failed() {
    errno = EIO;
    return -1;
}

int openStandIn(const char* path, int flags) {
    // The count goes up before the comparison: with interruptedOpens at 3, calls 1 to 3 fail and
    // call 4 reaches the real open.
    if (++calls.opens <= faults.interruptedOpens) return interrupted();
    return kSystemCalls.open(path, flags);
}
int fstatStandIn(int fd, struct stat* info) {
    ++calls.fstats;
    return faults.fstatFails ? failed() : kSystemCalls.fstat(fd, info);
}
ssize_t preadStandIn(int fd, void* buffer, size_t length, off_t offset) {
    // Interruptions come before readFails is looked at, so a case that sets both is interrupted
    // first and fails afterwards.
    if (++calls.reads <= faults.interruptedReads) return interrupted();
    return faults.readFails ? failed() : kSystemCalls.pread(fd, buffer, length, offset);
}
ssize_t pwriteStandIn(int fd, const void* buffer, size_t length, off_t offset) {
    if (++calls.writes <= faults.interruptedWrites) return interrupted();
    if (faults.writeFails) return failed();
    // Zero is neither an error nor progress, and errno is left alone. A loop that stops only on -1
    // would never end here.
    if (faults.writeStoresNothing) return 0;
    // A short write makes the caller go on from the next byte, with both buffer and offset moved
    // along. A four-byte value then takes four calls.
    return kSystemCalls.pwrite(fd, buffer, faults.writesOneByte ? 1 : length, offset);
}
int closeStandIn(int fd) {
    ++calls.closes;
    // The descriptor is released either way, as close(2) does on Linux.
    int closed = kSystemCalls.close(fd);
    return faults.closeFails ? failed() : closed;
}

// One strip that runs past the end of the file, a resolution and a text.
Bytes subject() {
    // The byte count of 90000 gives the repair something to change, without which the write faults
    // would never be reached. The text is the sixth entry, the one the tests ask GetTag for.
    return TiffBuilder()
        .ifd()
        .shortValue(kImageWidth, 640)
        .shortValue(kImageLength, 480)
        .longValue(kStripOffsets, 8)
        .longValue(kStripByteCounts, 90000)
        .rational(kXResolution, 300, 1)
        .ascii(kSoftware, "system call test")
        .build();
}

// F_GETFD fails on a number that is not open, so this counts the open descriptors below 1024.
// Comparing the count before and after a run shows a leak. It calls fcntl directly and leaves
// Calls unchanged.
int openDescriptors() {
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1) ++count;
    return count;
}

// Everything the exports answer about one file, the repair included.
struct Answers {
    std::int32_t open = 0, header = 0, ifds = 0, tag = 0, close = 0, size = 0, repair = 0;
    TiffHeaderInfo headerRecord{};
    std::string software;
    // Starts at a value the subject file cannot yield, so an output that was not written stays
    // recognisable.
    std::int32_t sizes[4] = {-7, -7, -7, -7};
    Bytes repaired;

    bool operator==(const Answers& o) const {
        return open == o.open && header == o.header && ifds == o.ifds && tag == o.tag && close == o.close &&
               size == o.size && repair == o.repair &&
               std::memcmp(&headerRecord, &o.headerRecord, sizeof headerRecord) == 0 && software == o.software &&
               std::equal(sizes, sizes + 4, o.sizes) && repaired == o.repaired;
    }
};

// Takes a new file each time because the repair rewrites it. The order matters: GetTag is handed
// the record GetHeader filled, the open file is closed before the exports that take a path, and
// the repair runs last so that the others see the original bytes.
Answers askEverything() {
    TempFile file(subject());
    Answers a;
    a.open = OpenTIFF(0, file.path());
    a.header = GetHeader(0, &a.headerRecord);
    a.ifds = GetIFDCount(0);
    TagInfo info;
    a.tag = GetTag(0, 1, 6, &info, &a.headerRecord);
    a.software = info.text();
    a.close = CloseTIFF(0);
    a.size = GetTIFFWidth_Height_And_Resolution(0, file.path(), 1, &a.sizes[0], &a.sizes[1], &a.sizes[2], &a.sizes[3]);
    a.repair = FixStripByteCounts(0, file.path(), static_cast<std::uint32_t>(subject().size()));
    a.repaired = file.read();
    return a;
}

class SystemCalls : public testing::Test {
protected:
    void SetUp() override {
        faults = Faults{};
        calls = Calls{};
        posixCalls = {openStandIn, fstatStandIn, preadStandIn, pwriteStandIn, closeStandIn};
    }
    void TearDown() override {
        // A test stopped by a failed ASSERT may leave its file open. It is closed here, before the
        // real calls return; when nothing is open the call just fails and its result is ignored.
        CloseTIFF(0);
        posixCalls = kSystemCalls;
    }
};

TEST_F(SystemCalls, InterruptedCallsAreRetriedAndChangeNoAnswer) {
    const Answers expected = askEverything();
    ASSERT_EQ(expected.repair, ResultOk);
    ASSERT_EQ(expected.software, "system call test");
    ASSERT_NE(expected.repaired, subject()) << "the repair writes";

    const FaultCase cases[] = {
        {"open interrupted 3 times", [](Faults& f) { f.interruptedOpens = 3; }},
        {"pread interrupted 3 times", [](Faults& f) { f.interruptedReads = 3; }},
        {"pwrite interrupted 3 times", [](Faults& f) { f.interruptedWrites = 3; }},
        {"pwrite storing one byte a call", [](Faults& f) { f.writesOneByte = true; }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        faults = Faults{};
        c.arm(faults);
        // Without this reset the calls of the previous run would already exceed the limit of 3,
        // and no call would be interrupted.
        calls = Calls{};
        const int descriptors = openDescriptors();
        EXPECT_TRUE(askEverything() == expected);
        EXPECT_EQ(openDescriptors(), descriptors);
    }
}

// Reads are switched on and off around each export, so that each one meets the failure itself
// after the steps it depends on have succeeded.
TEST_F(SystemCalls, AFailingReadFailsEveryReadingExport) {
    TempFile file(subject());
    TiffHeaderInfo header{};

    ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
    faults.readFails = true;
    TiffHeaderInfo untouched{{'x'}, -7, 7, 7};
    EXPECT_EQ(GetHeader(0, &untouched), ResultFailed);
    EXPECT_EQ(untouched.version, -7);
    // The total includes OpenTIFF, so this also requires that opening reads nothing.
    EXPECT_EQ(calls.reads, 1) << "an error other than EINTR is not retried";

    faults.readFails = false;
    ASSERT_EQ(GetHeader(0, &header), ResultOk);
    faults.readFails = true;
    EXPECT_EQ(GetIFDCount(0), 0);
    faults.readFails = false;
    // The failed count was not remembered as 0: the same open file gives the right answer once
    // reads work.
    ASSERT_EQ(GetIFDCount(0), 1);
    faults.readFails = true;
    TagInfo info;
    info.tag = -7;
    EXPECT_EQ(GetTag(0, 1, 6, &info, &header), ResultFailed);
    EXPECT_EQ(info.tag, -7);
    // The qualified name reaches the base record's pointer, which the text() function of TagInfo
    // hides.
    EXPECT_EQ(info.TiffTagInfo::text, nullptr);
    // Reads are still failing here, and closing does not depend on them.
    EXPECT_EQ(CloseTIFF(0), ResultOk);

    std::int32_t out[4] = {-7, -7, -7, -7};
    EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, file.path(), 1, &out[0], &out[1], &out[2], &out[3]), ResultFailed);
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(out[2], -7);
    EXPECT_EQ(FixStripByteCounts(0, file.path(), static_cast<std::uint32_t>(subject().size())), ResultFailed);
    EXPECT_EQ(file.read(), subject());
    // The repair gave up while reading, before it tried to write.
    EXPECT_EQ(calls.writes, 0);
}

TEST_F(SystemCalls, AFailingWriteFailsTheRepairWithoutSpinning) {
    const FaultCase cases[] = {
        {"pwrite fails", [](Faults& f) { f.writeFails = true; }},
        {"pwrite stores nothing", [](Faults& f) { f.writeStoresNothing = true; }},
        {"pwrite interrupted, then fails", [](Faults& f) {
             f.interruptedWrites = 2;
             f.writeFails = true;
         }},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(subject());
        faults = Faults{};
        c.arm(faults);
        calls = Calls{};
        EXPECT_EQ(FixStripByteCounts(0, file.path(), static_cast<std::uint32_t>(subject().size())), ResultFailed);
        EXPECT_EQ(file.read(), subject());
        // In the last case calls 1 and 2 are interrupted and call 3 fails, which makes 3. The
        // other two cases stop after a single write.
        EXPECT_EQ(calls.writes, faults.interruptedWrites + 1) << "one failed write, after the interrupted ones";
        EXPECT_EQ(calls.closes, 1) << "the file is closed after the failure";
    }
}

TEST_F(SystemCalls, AFailingFstatRefusesThePathAndClosesWhatItOpened) {
    TempFile file(subject());
    faults.fstatFails = true;
    const int descriptors = openDescriptors();
    std::int32_t out[4] = {-7, -7, -7, -7};

    EXPECT_EQ(OpenTIFF(0, file.path()), ResultFailed);
    EXPECT_EQ(GetIFDCount(0), 0);
    EXPECT_EQ(CloseTIFF(0), ResultFailed) << "nothing is open";
    EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, file.path(), 1, &out[0], &out[1], &out[2], &out[3]), ResultFailed);
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(FixStripByteCounts(0, file.path(), static_cast<std::uint32_t>(subject().size())), ResultFailed);
    EXPECT_EQ(file.read(), subject());

    // One each for OpenTIFF, the size query and the repair. GetIFDCount and CloseTIFF find no open
    // file and add none.
    EXPECT_EQ(calls.fstats, 3);
    EXPECT_EQ(calls.closes, 3) << "each descriptor opened is closed again";
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(SystemCalls, AFailingCloseFailsCloseTiffAndTheRepair) {
    TempFile file(subject());
    faults.closeFails = true;

    ASSERT_EQ(OpenTIFF(0, file.path()), ResultOk);
    EXPECT_EQ(CloseTIFF(0), ResultFailed);
    // The first call reported the error but still forgot the file, so this one fails for want of
    // an open file and does not close the descriptor again.
    EXPECT_EQ(CloseTIFF(0), ResultFailed) << "the file is gone either way";

    EXPECT_EQ(FixStripByteCounts(0, file.path(), static_cast<std::uint32_t>(subject().size())), ResultFailed);
    // Closing comes after the write, so a failed status here does not mean an unchanged file.
    EXPECT_NE(file.read(), subject()) << "the repair itself was written";
    // One close from the first CloseTIFF and one from the repair.
    EXPECT_EQ(calls.closes, 2);
}

}  // namespace
