// The library against its peers, side by side in one run: the size query
// against libtiff and against the floor of the system calls it needs,
// GetIFDCount against TIFFNumberOfDirectories, a whole listing against the
// floor of its system calls and against libtiff reading and fetching every
// tag, and the crafted hostile files.
// After Google Benchmark's own report it prints the ratios as Markdown
// tables; bench.sh adds the whole-command comparison.
//
//   taglens_bench WORKLOAD_FOLDER [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include "heap_counter.h"
#include "taglens.h"
#include "workloads.h"

namespace {

using benchmark::State;

// Passed as ifdLimit for the crafted files, the largest value 32 bits can hold. The header of the
// crafted table spells the same number out as text, so change the two together.
constexpr std::uint32_t kEveryIfd = 0xFFFFFFFF;

// What the reporter keeps of each benchmark: time per iteration and the
// counters the benchmark set.
struct Result {
    // Zero also stands for "not measured": ns() returns 0 for a name that has no result, and
    // printRatio() leaves such a row out.
    double nanoseconds = 0;
    std::map<std::string, double> counters;
};
// Keyed by the full benchmark name. RecordingReporter fills it while the benchmarks run and
// printTables() reads it, so the tables must be printed after RunSpecifiedBenchmarks() returns.
std::map<std::string, Result> results;

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the output is for logs and the README, not a terminal.
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}

    // The library hands finished runs over here. A later run with the same name overwrites the
    // earlier one's time and counters, so the tables show the last one reported.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run leaves no entry, so its row drops out of the tables instead of showing
            // a ratio made from a broken measurement.
            if (run.error_occurred) continue;
            Result& r = results[run.benchmark_name()];
            // The adjusted time comes in the unit the benchmark was registered with. Scaling to
            // nanoseconds makes results of different units comparable: 2.5 in microseconds is
            // stored as 2500.
            r.nanoseconds = run.GetAdjustedRealTime() * multiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
        }
        // The base class still prints the usual console lines; without this call only the Markdown
        // tables would appear.
        ConsoleReporter::ReportRuns(runs);
    }

private:
    // Nanoseconds per unit; the default case is the nanosecond itself.
    static double multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1;
        }
    }
};

// Heap allocations per iteration, as counters.
class HeapWatch {
public:
    // The snapshot is taken on construction, so declare the watch right before the timed loop and
    // call report() right after it. Anything allocated in between is charged to the benchmark,
    // because the counts cover the whole process.
    HeapWatch() : start_(bench::heapUse()) {}
    void report(State& state) const {
        bench::HeapUse end = bench::heapUse();
        // The difference is spread over the iterations, so a one-off allocation fades out: 3
        // allocations in 1,000 iterations give 0.003, which the table prints as 0.
        const double n = static_cast<double>(state.iterations());
        state.counters["allocs"] = static_cast<double>(end.allocations - start_.allocations) / n;
        state.counters["heap_bytes"] = static_cast<double>(end.bytes - start_.bytes) / n;
    }

private:
    bench::HeapUse start_;
};

// ---- 1. the size query over many small files

void sizeQueryTaglens(State& state, const std::vector<std::string>* files) {
    // The index wraps round the list, so successive iterations open different files: with 10,000
    // files, iteration 10,000 is back at the first. The list must not be empty, since its size is
    // the divisor.
    std::size_t i = 0;
    std::int32_t out[4];
    HeapWatch heap;
    for (auto _ : state) {
        const std::string& path = (*files)[i++ % files->size()];
        if (GetTIFFWidth_Height_And_Resolution(0, path.c_str(), 1, &out[0], &out[1], &out[2], &out[3]) != ResultOk)
            state.SkipWithError("size query failed");
        // Makes the compiler treat the four results as used.
        benchmark::DoNotOptimize(out);
    }
    heap.report(state);
}

// The same job through libtiff: TIFFOpen reads the first directory, and the four lookups are then
// answered from what it holds in memory.
void sizeQueryLibtiff(State& state, const std::vector<std::string>* files) {
    std::size_t i = 0;
    HeapWatch heap;
    for (auto _ : state) {
        const std::string& path = (*files)[i++ % files->size()];
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        // Leaves the loop at once, because the calls below need an open handle.
        if (tif == nullptr) {
            state.SkipWithError("TIFFOpen failed");
            break;
        }
        // Start at zero because TIFFGetField leaves its arguments untouched when the tag is
        // absent.
        std::uint32_t width = 0, height = 0;
        float x = 0, y = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y);
        TIFFClose(tif);
        benchmark::DoNotOptimize(width + height + x + y);
    }
    heap.report(state);
}

// The least any reader must do: open, one pread of each 4 KiB block the
// query needs, close.
void sizeQueryFloor(State& state, const std::vector<std::string>* files,
                    const std::vector<std::vector<std::uint32_t>>* blocks) {
    // files and blocks run in parallel: entry k of blocks lists what file k needs. main() builds
    // blocks by walking the files in order, which keeps them matched.
    std::size_t i = 0;
    // Its size must equal kBlockSize in workloads.cpp, since the block numbers worked out there
    // are turned into offsets with it here: block 3 is read at 12,288.
    static char buffer[4096];
    for (auto _ : state) {
        const std::size_t k = i++ % files->size();
        int fd = open((*files)[k].c_str(), O_RDONLY);
        for (std::uint32_t block : (*blocks)[k])
            benchmark::DoNotOptimize(pread(fd, buffer, sizeof buffer, off_t{block} * static_cast<off_t>(sizeof buffer)));
        close(fd);
    }
}

// ---- 2. counting the IFDs of many-page files

void ifdCountTaglens(State& state, std::string path) {
    // The whole sequence of open, header, count and close is timed, to match the open, count and
    // close on the libtiff side.
    std::int32_t count = 0;
    HeapWatch heap;
    for (auto _ : state) {
        OpenTIFF(0, path.c_str());
        TiffHeaderInfo header;
        GetHeader(0, &header);
        count = GetIFDCount(0);
        CloseTIFF(0);
    }
    heap.report(state);
    // Lets the table show the count beside the cost, so a reader can see that both libraries found
    // the same number of IFDs.
    state.counters["ifds"] = count;
}

void ifdCountLibtiff(State& state, std::string path) {
    tdir_t count = 0;
    HeapWatch heap;
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        count = TIFFNumberOfDirectories(tif);
        TIFFClose(tif);
    }
    heap.report(state);
    state.counters["ifds"] = count;
}

// ---- 3. listing every entry of a typical file

void listingTaglens(State& state, std::string path) {
    // Zeroed so that text starts null. The same struct goes through all the GetTag calls of all
    // iterations, and its text is freed once, after the loop.
    TiffTagInfo info{};
    for (auto _ : state) {
        OpenTIFF(0, path.c_str());
        TiffHeaderInfo header;
        GetHeader(0, &header);
        const std::int32_t ifds = GetIFDCount(0);
        // IFDs and entries count from 1. Stopping at ifdEntryCount saves a last call that would
        // fail: an IFD of 25 entries costs 25 GetTag calls, not 26.
        for (std::int32_t ifd = 1; ifd <= ifds; ++ifd)
            for (std::int32_t entry = 1; GetTag(0, ifd, entry, &info, &header) == ResultOk; ++entry)
                if (entry == info.ifdEntryCount) break;
        CloseTIFF(0);
        benchmark::DoNotOptimize(info.text);
    }
    std::free(info.text);
}

// The least a listing through the exports can cost, since every export
// reads the file afresh: open, then for each export the one pread of each
// distinct 4 KiB block it must see, then close.
void listingFloor(State& state, std::string path, std::vector<std::vector<std::uint32_t>> calls) {
    static char buffer[4096];
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        for (const std::vector<std::uint32_t>& blocks : calls)
            for (std::uint32_t block : blocks)
                benchmark::DoNotOptimize(pread(fd, buffer, sizeof buffer, off_t{block} * static_cast<off_t>(sizeof buffer)));
        close(fd);
    }
    // Summed outside the timed loop. This is the number of preads in one pass, the same for each
    // iteration.
    std::size_t preads = 0;
    for (const auto& blocks : calls) preads += blocks.size();
    state.counters["preads"] = static_cast<double>(preads);
}

// libtiff reads the whole directory at TIFFOpen; then every tag of the file
// is fetched. Four pointers to spare slots suit every tag's arguments.
void listingLibtiff(State& state, std::string path, std::vector<std::uint32_t> tags) {
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        std::uint64_t slot[4] = {0, 0, 0, 0};
        for (std::uint32_t tag : tags) benchmark::DoNotOptimize(TIFFGetField(tif, tag, &slot[0], &slot[1], &slot[2], &slot[3]));
        TIFFClose(tif);
    }
    state.counters["tags"] = static_cast<double>(tags.size());
}

// Lists the tags of the first IFD with the library under test, in file order, for listingLibtiff()
// to fetch. It runs while the benchmarks are being registered, so it costs no measured time.
std::vector<std::uint32_t> tagsOf(const std::string& path) {
    std::vector<std::uint32_t> tags;
    OpenTIFF(0, path.c_str());
    TiffHeaderInfo header;
    GetHeader(0, &header);
    GetIFDCount(0);
    TiffTagInfo info{};
    for (std::int32_t entry = 1; GetTag(0, 1, entry, &info, &header) == ResultOk; ++entry) {
        tags.push_back(static_cast<std::uint32_t>(info.tag));
        if (entry == info.ifdEntryCount) break;
    }
    std::free(info.text);
    CloseTIFF(0);
    return tags;
}

// ---- 5. the crafted hostile files

void craftedSizeQuery(State& state, std::string path, std::uint32_t ifdLimit) {
    // A refusal is a valid outcome for a hostile file, so the result code is reported as a counter
    // rather than treated as an error.
    std::int32_t out[4];
    std::int32_t result = 0;
    for (auto _ : state) result = GetTIFFWidth_Height_And_Resolution(0, path.c_str(), ifdLimit, &out[0], &out[1], &out[2], &out[3]);
    state.counters["result"] = result;
}

void craftedRepair(State& state, std::string path) {
    // The repair may write to its file, so it works on a copy and the crafted original stays as it
    // was for the size queries. The copy is made once, before the loop: later iterations see the
    // file as the first one left it.
    const std::string copy = path + ".repair";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    const auto length = static_cast<std::uint32_t>(std::filesystem::file_size(copy));
    std::int32_t result = 0;
    for (auto _ : state) result = FixStripByteCounts(0, copy.c_str(), length);
    state.counters["result"] = result;
}

// ---- the tables

double ns(const std::string& name) { return results.count(name) ? results[name].nanoseconds : 0; }

std::string duration(double nanoseconds) {
    char text[32];
    if (nanoseconds >= 1e6) std::snprintf(text, sizeof text, "%.1f ms", nanoseconds / 1e6);
    else if (nanoseconds >= 1e3) std::snprintf(text, sizeof text, "%.2f µs", nanoseconds / 1e3);
    else std::snprintf(text, sizeof text, "%.0f ns", nanoseconds);
    return text;
}

// Against a peer the ratio is their time over ours: 2 µs against 10 µs prints 5.00x. Against the
// floor it is turned round, ours over the floor's, so 2.6 µs against 2 µs prints 1.30x. The target
// is only printed beside the ratio; nothing compares the two.
void printRatio(const char* workload, const std::string& ours, const std::string& theirs, const char* peer,
                const char* target, bool againstFloor = false) {
    // Either time is 0 when a benchmark was filtered out or failed. The row is then skipped, which
    // also avoids a division by zero.
    const double a = ns(ours), b = ns(theirs);
    if (a == 0 || b == 0) return;
    std::printf("| %s | %s | %s %s | %.2fx %s | %s |\n", workload, duration(a).c_str(), peer, duration(b).c_str(),
                againstFloor ? a / b : b / a, againstFloor ? "the floor's time" : "faster", target);
}

// Finds the results by the names main() registers. A name changed in one place only makes its row
// vanish without a message.
void printTables() {
    std::printf("\n### Ratios, measured side by side in this run\n\n");
    std::printf("| Workload | TAGLENS | Peer | Ratio | Target |\n|---|---|---|---|---|\n");
    printRatio("Size query, per file (10,000 small files, warm cache)", "size_query/taglens", "size_query/libtiff",
               "libtiff", ">= 3x faster");
    printRatio("Size query against the floor (open, pread per 4 KiB block needed, close)", "size_query/taglens",
               "size_query/floor", "floor", "<= 2x the floor's time", true);
    printRatio("GetIFDCount, 1,000 pages", "ifd_count/taglens/1000", "ifd_count/libtiff/1000",
               "TIFFNumberOfDirectories", ">= 3x faster");
    printRatio("GetIFDCount, 100,000 pages", "ifd_count/taglens/100000", "ifd_count/libtiff/100000",
               "TIFFNumberOfDirectories", ">= 3x faster");
    printRatio("Listing every entry of a 25-entry file against the floor (open, pread per 4 KiB block each call needs, close)",
               "listing/taglens", "listing/floor", "floor", "<= 1.3x the floor's time", true);
    printRatio("Listing every entry of a 25-entry file", "listing/taglens", "listing/libtiff",
               "libtiff (TIFFOpen, TIFFGetField per tag)", "none (the floor above is the target)");

    std::printf("\n### Counts and heap use per call\n\n| Call | IFDs | Allocations | Heap bytes |\n|---|---|---|---|\n");
    // The floor benchmarks are not listed because they set no heap counters.
    for (const char* name : {"size_query/taglens", "size_query/libtiff", "ifd_count/taglens/1000",
                             "ifd_count/libtiff/1000", "ifd_count/taglens/100000", "ifd_count/libtiff/100000"}) {
        if (!results.count(name)) continue;
        auto& c = results[name].counters;
        // The size query sets no "ifds" counter and is shown as 1, the limit it is called with.
        // The temporary string lives until printf returns, so its c_str() stays valid.
        std::printf("| %s | %s | %.0f | %.0f |\n", name, c.count("ifds") ? std::to_string(int(c["ifds"])).c_str() : "1",
                    c["allocs"], c["heap_bytes"]);
    }

    std::printf("\n### Crafted hostile files (result 298 ok, 299 failed)\n\n");
    std::printf("| File | Size query, ifdLimit 1 | Size query, ifdLimit 0xFFFFFFFF | Repair |\n|---|---|---|---|\n");
    // Turns the flat results into one row per file, each cell stored as "kind=text" for cellOf()
    // to pick out.
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& [name, result] : results) {
        if (name.rfind("crafted/", 0) != 0) continue;
        // Drops "crafted/". For example "crafted/repair/overlapping_ifds/iterations:3" leaves
        // "repair/overlapping_ifds/iterations:3", from which come the file "overlapping_ifds" and
        // the kind "repair".
        std::string rest = name.substr(8);
        std::string file = rest.substr(rest.find('/') + 1);
        // Google Benchmark adds "/iterations:3" to names with a fixed count; this cuts it off. It
        // also means a crafted file's name must not contain a slash.
        file = file.substr(0, file.find('/'));
        char cell[64];
        std::snprintf(cell, sizeof cell, "%s (%.0f)", duration(result.nanoseconds).c_str(),
                      result.counters.count("result") ? result.counters.at("result") : 0.0);
        rows[file].push_back(rest.substr(0, rest.find('/')) + "=" + cell);
    }
    for (const auto& row : rows) {
        // The "=" is part of the match, so one kind cannot match another that merely begins with
        // it. A kind that did not run shows as "-".
        auto cellOf = [&row](const std::string& kind) {
            for (const std::string& c : row.second)
                if (c.rfind(kind + "=", 0) == 0) return c.substr(kind.size() + 1);
            return std::string("-");
        };
        std::printf("| %s | %s | %s | %s |\n", row.first.c_str(), cellOf("size_query_1").c_str(),
                    cellOf("size_query_all").c_str(), cellOf("repair").c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The folder must come first. Without the second test an option such as --benchmark_filter
    // would be taken for a folder name.
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s WORKLOAD_FOLDER [benchmark options]\n", argv[0]);
        return 2;
    }
    // The registered benchmarks keep pointers into w and blocks, so both must outlive the runs and
    // stay unchanged once registration starts.
    static const bench::Workloads w = bench::makeWorkloads(argv[1]);
    // Done before anything is timed, so that the runs measure the calls and not the disk.
    bench::warmPageCache(w);
    static std::vector<std::vector<std::uint32_t>> blocks;
    for (const std::string& path : w.smallFiles) blocks.push_back(bench::blocksForSizeQuery(path));

    using benchmark::RegisterBenchmark;
    RegisterBenchmark("size_query/taglens", sizeQueryTaglens, &w.smallFiles)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("size_query/libtiff", sizeQueryLibtiff, &w.smallFiles)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("size_query/floor", sizeQueryFloor, &w.smallFiles, &blocks)->Unit(benchmark::kMicrosecond);
    // The page count becomes part of the name, and printTables() looks for exactly "1000" and
    // "100000".
    for (const auto& [pages, path] : {std::pair{1000, w.pages1000}, std::pair{100000, w.pages100000}}) {
        RegisterBenchmark(("ifd_count/taglens/" + std::to_string(pages)).c_str(), ifdCountTaglens, path)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("ifd_count/libtiff/" + std::to_string(pages)).c_str(), ifdCountLibtiff, path)
            ->Unit(benchmark::kMicrosecond);
    }
    RegisterBenchmark("listing/taglens", listingTaglens, w.typicalFile)->Unit(benchmark::kMicrosecond);
    // The block lists are worked out here, during registration, and so stay outside the timed
    // loop.
    RegisterBenchmark("listing/floor", listingFloor, w.typicalFile, bench::blocksForListing(w.typicalFile))
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("listing/libtiff", listingLibtiff, w.typicalFile, tagsOf(w.typicalFile))
        ->Unit(benchmark::kMicrosecond);
    for (const auto& [name, path] : w.craftedFiles) {
        // Three fixed iterations bound the time spent on a slow file; otherwise the library would
        // choose the count itself.
        RegisterBenchmark(("crafted/size_query_1/" + name).c_str(), craftedSizeQuery, path, 1u)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        RegisterBenchmark(("crafted/size_query_all/" + name).c_str(), craftedSizeQuery, path, kEveryIfd)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
        RegisterBenchmark(("crafted/repair/" + name).c_str(), craftedRepair, path)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
    }

    // Removes the folder from the arguments before Google Benchmark parses them: "prog DIR --x"
    // becomes "prog --x" with a count of 2. argv[1] is overwritten, so the folder must have been
    // used by now.
    int benchmarkArgc = argc - 1;
    argv[1] = argv[0];
    benchmark::Initialize(&benchmarkArgc, argv + 1);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTables();
    benchmark::Shutdown();
    return 0;
}
