// The repair lands in the file it judged, or nowhere: while another
// thread exchanges the file and a symlink to a healthy TIFF under one name
// (renameat2 with RENAME_EXCHANGE) as fast as it can, fix is run on that
// name again and again. The healthy file is never changed, whichever of
// the two each run happened to open, and the file that needed the repair
// is either as it was or repaired.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "check/structure_check.h"
#include "file_contents.h"
#include "repair/repair.h"
#include "scratch_dir.h"
#include "tiff_builder.h"

namespace {

namespace fs = std::filesystem;
using tifftest::Bytes;

// One strip at 38; `present` bytes of it in the file.
Bytes oneStrip(std::uint32_t count, std::size_t present) {
    return tifftest::TiffBuilder()
        .ifd()
        .longValue(tifftest::kStripOffsets, 38)
        .longValue(tifftest::kStripByteCounts, count)
        .trailer(Bytes(present, 0x55))
        .build();
}

// The IFD after the strip, as many writers lay a file out: the tool
// writes the count itself rather than the library.
Bytes ifdAfterStrip(std::uint32_t count, std::size_t present) {
    using namespace tifftest;
    return cat({header(static_cast<std::uint32_t>(8 + present)), Bytes(present, 0x55), le16(2),
                entryBytes(kStripOffsets, kLong, 1, 8), entryBytes(kStripByteCounts, kLong, 1, count), le32(0)});
}

void writeAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
}

struct RaceCase {
    const char* label;
    Bytes needsRepair, repaired;
    // Repaired as if it were the file that needs the repair, it would get
    // 100 written into its count; its strip ends within it.
    Bytes healthy;
};

TEST(RepairRace, AFileSwappedWithASymlinkUnderItsNameNeverGetsAnotherFilesRepair) {
    const RaceCase cases[] = {
        {"the strip at the end: the library writes", oneStrip(900, 100), oneStrip(100, 100), oneStrip(900, 900)},
        {"the IFD after the strip: the tool writes", ifdAfterStrip(250, 100), ifdAfterStrip(100, 100),
         ifdAfterStrip(900, 900)},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes& needsRepair = c.needsRepair;
        const Bytes& repaired = c.repaired;
        const Bytes& healthy = c.healthy;
        tooltest::ScratchDir dir;
        const fs::path name = fs::path(dir.path()) / "scan.tif";
        const fs::path link = fs::path(dir.path()) / "swap";
        const fs::path healthyPath = fs::path(dir.path()) / "healthy.tif";
        const tool::FixSettings settings{false, 0, tool::placeStructures};

        std::size_t runs = 0, repairs = 0, exchanges = 0;
        // A second and a half and some thousands of exchanges, however
        // loaded the machine is (within a bound).
        const auto start = std::chrono::steady_clock::now();
        auto racedEnough = [&] {
            const auto spent = std::chrono::steady_clock::now() - start;
            return (spent >= std::chrono::milliseconds(1500) && exchanges >= 5000) || spent >= std::chrono::seconds(30);
        };
        while (!racedEnough()) {
            fs::remove(name);
            fs::remove(link);
            writeAll(name, needsRepair);
            writeAll(healthyPath, healthy);
            fs::create_symlink(healthyPath, link);
            std::atomic<bool> stop{false};
            std::thread exchanger([&] {
                while (!stop.load(std::memory_order_relaxed))
                    if (renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++exchanges;
            });
            tool::FixReport report;
            for (int attempt = 0; attempt < 50 && report.outcome != tool::Outcome::kRepaired; ++attempt, ++runs)
                report = tool::fixFile(name.string(), settings);
            stop = true;
            exchanger.join();
            if (report.outcome == tool::Outcome::kRepaired) ++repairs;

            ASSERT_EQ(tifftest::fileBytes(healthyPath), healthy) << "after " << runs << " runs";
            // The file that needed the repair is under one of the two names.
            const fs::path real = fs::is_symlink(name) ? link : name;
            const Bytes now = tifftest::fileBytes(real);
            ASSERT_TRUE(now == needsRepair || now == repaired) << "after " << runs << " runs";
            ASSERT_EQ(now == repaired, report.outcome == tool::Outcome::kRepaired) << report.reason;
        }
        EXPECT_GT(exchanges, 0u);
        EXPECT_GT(repairs, 0u);
        std::printf("%s: %zu runs of fix, %zu repairs, %zu exchanges\n", c.label, runs, repairs, exchanges);
    }
}

}  // namespace
