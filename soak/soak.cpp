// The soak test: a long run of export calls in one process, as a caller
// makes them, that must leave no handle, heap block or resident page
// behind. It is a program to run, not a unit test; it reports its figures
// and exits non-zero when anything grew.
//
//   taglens_soak [--calls N] FILE_OR_FOLDER...     (default: 1,000,000 calls)
//
// Each pass goes over every file given: the listing (OpenTIFF, GetHeader,
// GetIFDCount, GetTag over the first IFDs and entries and numbers outside
// them, CloseTIFF twice), the size query with two IFD limits, the repair on
// a fresh copy with two file lengths, and calls that fail: a missing path,
// a folder, GetHeader, GetTag and CloseTIFF with nothing open. Passes repeat
// until the calls are made. Usage is measured after every pass; the first
// two passes are the warm-up, and from the end of the second pass to the
// end of the last, handles must stay equal, heap in use must not grow by
// more than kHeapSlack and resident memory by more than kResidentSlack.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "caller_text.h"
#include "process_usage.h"
#include "taglens.h"

namespace fs = std::filesystem;
using soak::ProcessUsage;

namespace {

// Allocator noise, not a leak: a leak of one block per call over a million
// calls is megabytes.
constexpr std::int64_t kHeapSlack = 64 * 1024;
constexpr std::int64_t kResidentSlack = 4 * 1024 * 1024;
constexpr int kWarmUpPasses = 2;
// As the fuzz driver: enough IFDs and entries to reach every path.
constexpr std::int32_t kIfdsListed = 8;
constexpr std::int32_t kEntriesListed = 24;

struct Subject {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

class Soak {
public:
    Soak(std::vector<Subject> subjects, fs::path scratch)
        : subjects_(std::move(subjects)), scratch_(std::move(scratch)),
          copy_((scratch_ / "repair-copy.tif").string()), missing_((scratch_ / "missing.tif").string()) {}

    std::uint64_t calls() const { return calls_; }
    std::uint64_t unexpected() const { return unexpected_; }

    void pass() {
        for (const Subject& subject : subjects_) {
            list(subject.path);
            sizeQuery(subject.path);
            repairCopies(subject);
            failures();
        }
    }

private:
    // Counts a call, and whether its result is one the export may give.
    void expect(bool allowed) {
        ++calls_;
        if (!allowed) ++unexpected_;
    }
    static bool isStatus(std::int32_t r) {
        return r == ResultOk || r == ResultFailed || r == ResultNotTiff || r == ResultWrongByteOrder;
    }

    void list(const std::string& path) {
        expect(OpenTIFF(0, path.c_str()) == ResultOk);
        TiffHeaderInfo header{};
        std::int32_t headerResult = GetHeader(0, &header);
        expect(isStatus(headerResult));
        std::int32_t ifds = GetIFDCount(0);
        expect(ifds >= 0);
        tifftest::TagInfo info;
        expect(GetTag(0, 0, 1, &info, &header) == ResultFailed);
        expect(GetTag(0, ifds + 1, 1, &info, &header) == ResultFailed);
        for (std::int32_t ifd = 1; ifd <= ifds && ifd <= kIfdsListed; ++ifd) {
            std::int32_t entries = 0;
            for (std::int32_t entry = 1; entry <= kEntriesListed; ++entry) {
                std::int32_t r = GetTag(0, ifd, entry, &info, &header);
                expect(r == ResultOk || r == ResultFailed);
                if (r != ResultOk) break;
                entries = info.ifdEntryCount;
                if (entry == entries) break;
            }
            expect(GetTag(0, ifd, entries + 1, &info, &header) == ResultFailed);
        }
        expect(CloseTIFF(0) == ResultOk);
        expect(CloseTIFF(0) == ResultFailed);
    }

    void sizeQuery(const std::string& path) {
        for (std::uint32_t limit : {1u, 0xFFFFFFFFu}) {
            std::int32_t w = 0, h = 0, x = 0, y = 0;
            std::int32_t r = GetTIFFWidth_Height_And_Resolution(0, path.c_str(), limit, &w, &h, &x, &y);
            expect(r == ResultOk || r == ResultFailed);
        }
    }

    void repairCopies(const Subject& subject) {
        const auto size = static_cast<std::uint32_t>(subject.bytes.size());
        for (std::uint32_t fileLength : {size, size / 2}) {
            {
                std::ofstream out(copy_, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(subject.bytes.data()),
                          static_cast<std::streamsize>(subject.bytes.size()));
            }
            std::int32_t r = FixStripByteCounts(0, copy_.c_str(), fileLength);
            expect(r == ResultOk || r == ResultFailed);
        }
    }

    void failures() {
        const std::string folder = scratch_.string();
        std::int32_t w = 0, h = 0, x = 0, y = 0;
        expect(OpenTIFF(0, missing_.c_str()) == ResultFailed);
        expect(OpenTIFF(0, folder.c_str()) == ResultFailed);
        TiffHeaderInfo header{};
        expect(GetHeader(0, &header) == ResultFailed);
        tifftest::TagInfo info;
        expect(GetTag(0, 1, 1, &info, &header) == ResultFailed);
        expect(CloseTIFF(0) == ResultFailed);
        expect(GetIFDCount(0) == 0);
        expect(GetTIFFWidth_Height_And_Resolution(0, missing_.c_str(), 1, &w, &h, &x, &y) == ResultFailed);
        expect(FixStripByteCounts(0, folder.c_str(), 100) == ResultFailed);
    }

    std::vector<Subject> subjects_;
    fs::path scratch_;
    std::string copy_;
    std::string missing_;
    std::uint64_t calls_ = 0;
    std::uint64_t unexpected_ = 0;
};

std::vector<Subject> readSubjects(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    for (const std::string& argument : arguments) {
        if (fs::is_directory(argument)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argument))
                if (entry.is_regular_file() && entry.path().extension() != ".md") paths.push_back(entry.path().string());
        } else if (fs::is_regular_file(argument)) {
            paths.push_back(argument);
        } else {
            // A missing input would make a weaker soak that still passes.
            std::fprintf(stderr, "soak: no such file or folder: %s\n", argument.c_str());
            std::exit(2);
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Subject> subjects;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        subjects.push_back({path, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})});
    }
    return subjects;
}

std::string kib(std::int64_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t wanted = 1000000;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--calls" && i + 1 < argc) {
            wanted = std::strtoull(argv[++i], nullptr, 10);
        } else {
            arguments.push_back(argument);
        }
    }
    std::vector<Subject> subjects = readSubjects(arguments);
    if (subjects.empty()) {
        std::fprintf(stderr, "usage: %s [--calls N] FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path scratch = fs::temp_directory_path() / ("taglens-soak-" + std::to_string(now));
    fs::create_directories(scratch);

    std::uint64_t bytes = 0;
    std::vector<std::string> opened = {(scratch / "repair-copy.tif").string()};
    for (const Subject& s : subjects) {
        bytes += s.bytes.size();
        opened.push_back(s.path);
    }
    std::printf("soak: %zu files (%llu KiB), %llu calls wanted\n", subjects.size(),
                static_cast<unsigned long long>(bytes / 1024), static_cast<unsigned long long>(wanted));

    ProcessUsage baseline, peak, last;
    int passes = 0;
    {
        Soak soak(std::move(subjects), scratch);
        while (passes < kWarmUpPasses + 1 || soak.calls() < wanted) {
            soak.pass();
            ++passes;
            last = soak::measureProcessUsage();
            if (passes == kWarmUpPasses) baseline = peak = last;
            if (passes > kWarmUpPasses) {
                peak.handles = std::max(peak.handles, last.handles);
                peak.heapBytes = std::max(peak.heapBytes, last.heapBytes);
                peak.residentBytes = std::max(peak.residentBytes, last.residentBytes);
            }
        }
        std::printf("soak: %llu export calls in %d passes, %llu with an unexpected result\n",
                    static_cast<unsigned long long>(soak.calls()), passes,
                    static_cast<unsigned long long>(soak.unexpected()));
        if (soak.unexpected() != 0) return 1;
    }
    std::printf("after warm-up (pass %d) / highest after it / at the end:\n", kWarmUpPasses);
    if (baseline.handles < 0)
        std::printf("  %s: not counted; every file opened is checked free at the end\n", soak::handlesMeaning().c_str());
    else
        std::printf("  %s: %lld / %lld / %lld\n", soak::handlesMeaning().c_str(),
                    static_cast<long long>(baseline.handles), static_cast<long long>(peak.handles),
                    static_cast<long long>(last.handles));
    std::printf("  heap in use: %s / %s / %s (%+lld bytes)\n", kib(baseline.heapBytes).c_str(),
                kib(peak.heapBytes).c_str(), kib(last.heapBytes).c_str(),
                static_cast<long long>(last.heapBytes - baseline.heapBytes));
    std::printf("  resident: %s / %s / %s\n", kib(baseline.residentBytes).c_str(), kib(peak.residentBytes).c_str(),
                kib(last.residentBytes).c_str());

    bool grew = peak.handles != baseline.handles || last.handles != baseline.handles ||
                peak.heapBytes - baseline.heapBytes > kHeapSlack ||
                peak.residentBytes - baseline.residentBytes > kResidentSlack;
    // Every file the exports opened is free again.
    bool held = false;
    for (const std::string& path : opened) held |= !soak::nothingHolds(path);
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    if (held) std::printf("soak: a file is still held open\n");
    if (grew) std::printf("soak: usage grew after the warm-up\n");
    if (held || grew) return 1;
    std::printf("soak: nothing grew after the warm-up; no file is held open\n");
    return 0;
}
