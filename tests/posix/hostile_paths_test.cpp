// Paths that do not name a regular file, and a read-only file given to the
// repair by a user who may not write it. Opening a FIFO or a device must not
// block or stream: the exports fail at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hostile_files.h"
#include "taglens.h"
#include "temp_file.h"

using namespace tifftest;

namespace {

// What the size query's outputs hold before a call that must not write them.
constexpr std::int32_t kNotWritten = -7;
// Longer than any of these exports takes, shorter than a test time-out: a
// call that blocks on a FIFO ends the test run with SIGALRM.
constexpr unsigned kSecondsBeforeHang = 20;

// Every export that takes a path, on a path that is not a regular file.
void expectEveryExportRefuses(const std::string& path) {
    alarm(kSecondsBeforeHang);
    EXPECT_EQ(OpenTIFF(0, path.c_str()), ResultFailed);
    EXPECT_EQ(GetIFDCount(0), 0);
    EXPECT_EQ(CloseTIFF(0), ResultFailed);
    std::int32_t out[4] = {kNotWritten, kNotWritten, kNotWritten, kNotWritten};
    EXPECT_EQ(GetTIFFWidth_Height_And_Resolution(0, path.c_str(), 0xFFFFFFFF, &out[0], &out[1], &out[2], &out[3]),
              ResultFailed);
    EXPECT_EQ(out[0], kNotWritten);
    EXPECT_EQ(FixStripByteCounts(0, path.c_str(), 0), ResultFailed);
    alarm(0);
}

TEST(HostilePaths, AFifoWithNoWriterIsRefusedWithoutBlocking) {
    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("taglens-fifo-" + std::to_string(getpid()))).string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << errno;
    expectEveryExportRefuses(fifo);
    unlink(fifo.c_str());
}

TEST(HostilePaths, DevicesAreRefused) {
    // /dev/zero would hand out zeros for ever; /dev/null reads as empty.
    for (const char* path : {"/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(path);
        expectEveryExportRefuses(path);
    }
}

// Runs the repair as user and group `nobody` when this process is root (who
// may open a mode-0444 file for writing), else as this user. Returns the
// repair's status, or -1 when the repair could not be run.
int repairAsUnprivileged(const char* path, std::uint32_t fileLength) {
    if (geteuid() != 0) return FixStripByteCounts(0, path, fileLength);
    constexpr uid_t kNobody = 65534;
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
        // Exit codes are 8 bits: report the status as its distance from 200.
        _exit(FixStripByteCounts(0, path, fileLength) - 200);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 1) return -1;
    return WEXITSTATUS(status) + 200;
}

TEST(HostilePaths, AReadOnlyFileIsLeftAsItWas) {
    const Bytes bytes = hostile::singleStrip(8, 900);  // a strip the repair would shorten
    TempFile file(bytes);
    ASSERT_EQ(chmod(file.path(), 0444), 0);
    EXPECT_EQ(repairAsUnprivileged(file.path(), 100), ResultFailed);
    EXPECT_EQ(file.read(), bytes);
    // The same file, writable, is repaired: the refusal above was the mode's.
    ASSERT_EQ(chmod(file.path(), 0666), 0);
    EXPECT_EQ(repairAsUnprivileged(file.path(), 100), ResultOk);
    EXPECT_NE(file.read(), bytes);
}

}  // namespace
