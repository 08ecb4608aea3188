// The bulk path for entries against the byte path it replaced, side by side
// in one run: the size query and the repair on a normal file and on files
// whose IFD claims 65,535 entries, once with the stream reading byte at a
// time (the "before" column) and once as it reads by default. Linked with
// the core and the POSIX layer directly, since the switch is not exported.
// After Google Benchmark's own report it prints the table in Markdown.
//
//   taglens_bench_entries WORKLOAD_FOLDER [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame/library_state.h"
#include "hostile_files.h"
#include "taglens.h"
#include "tiff_builder.h"

namespace {

using benchmark::State;
using tifftest::Bytes;

constexpr std::uint32_t kEveryIfd = 0xFFFFFFFF;

struct Workload {
    std::string name;  // as the table shows it
    std::string path;
};

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A normal single-page file: 12 entries, its strip within the file.
Bytes normalFile() {
    using namespace tifftest;
    return TiffBuilder()
        .ifd()
        .longValue(kNewSubfileType, 0)
        .shortValue(kImageWidth, 640)
        .shortValue(kImageLength, 480)
        .shortValue(kBitsPerSample, 8)
        .shortValue(kCompression, 1)
        .shortValue(kPhotometric, 1)
        .ascii(kImageDescription, "a scanned page")
        .longValue(kStripOffsets, 8)
        .shortValue(kRowsPerStrip, 480)
        .longValue(kStripByteCounts, 64)
        .rational(kXResolution, 300, 1)
        .rational(kYResolution, 300, 1)
        .trailer(Bytes(64, 0x55))
        .build();
}

// 65,535 entries claimed; only the first four and a few bytes are there.
Bytes claimedInFewBytes() {
    for (const tifftest::HostileFile& file : tifftest::hostileFiles())
        if (file.name == "65535_entries_in_100_bytes") return file.bytes;
    return {};
}

std::vector<Workload> makeWorkloads(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"normal file (12 entries)", normalFile()},
        {"65,535 entries claimed in 100 bytes", claimedInFewBytes()},
        {"65,535 entries, all there (786 KB)", tifftest::hostile::sharedEntryTable(1)},
        {"16 IFDs sharing one table of 65,535 entries", tifftest::hostile::sharedEntryTable(16)},
    };
    std::vector<Workload> workloads;
    int n = 0;
    for (const auto& [name, bytes] : files) {
        const std::string path = folder + "/entries-" + std::to_string(n++) + ".tif";
        writeBytes(path, bytes);
        workloads.push_back({name, path});
    }
    return workloads;
}

std::map<std::string, double> nanoseconds;  // by benchmark name

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred) nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
};

void sizeQuery(State& state, std::string path, std::uint32_t ifdLimit, bool byteAtATime) {
    taglens::libraryState.file.setByteAtATime(byteAtATime);
    std::int32_t out[4];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetTIFFWidth_Height_And_Resolution(0, path.c_str(), ifdLimit, &out[0], &out[1], &out[2], &out[3]));
    taglens::libraryState.file.setByteAtATime(false);
}

// None of the workloads' strips runs past the end, so the repair reads its
// whole first IFD and writes nothing: every iteration sees the same file.
void repair(State& state, std::string path, bool byteAtATime) {
    taglens::libraryState.file.setByteAtATime(byteAtATime);
    const auto length = static_cast<std::uint32_t>(std::filesystem::file_size(path));
    for (auto _ : state) benchmark::DoNotOptimize(FixStripByteCounts(0, path.c_str(), length));
    taglens::libraryState.file.setByteAtATime(false);
}

struct Call {
    std::string label;
    std::string key;
};

const Call kCalls[] = {{"size query, ifdLimit 1", "size_1"},
                       {"size query, every IFD", "size_all"},
                       {"repair", "repair"}};

std::string nameOf(const std::string& key, std::size_t workload, bool byteAtATime) {
    return "entries/" + key + "/" + std::to_string(workload) + (byteAtATime ? "/byte_at_a_time" : "/bulk");
}

std::string duration(double ns) {
    char text[32];
    if (ns >= 1e6) std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    else if (ns >= 1e3) std::snprintf(text, sizeof text, "%.2f µs", ns / 1e3);
    else std::snprintf(text, sizeof text, "%.0f ns", ns);
    return text;
}

void printTable(const std::vector<Workload>& workloads) {
    std::printf("\n### Entries: byte at a time (before) and bulk (now), measured side by side in this run\n\n");
    std::printf("| File | Call | Byte at a time | Bulk | Speed-up | Bulk against the normal file |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (std::size_t w = 0; w < workloads.size(); ++w) {
        for (const Call& call : kCalls) {
            const double before = nanoseconds[nameOf(call.key, w, true)];
            const double now = nanoseconds[nameOf(call.key, w, false)];
            const double normal = nanoseconds[nameOf(call.key, 0, false)];
            if (before == 0 || now == 0 || normal == 0) continue;
            std::printf("| %s | %s | %s | %s | %.1fx | %.1fx |\n", workloads[w].name.c_str(), call.label.c_str(),
                        duration(before).c_str(), duration(now).c_str(), before / now, now / normal);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s WORKLOAD_FOLDER [benchmark options]\n", argv[0]);
        return 2;
    }
    const std::vector<Workload> workloads = makeWorkloads(argv[1]);
    for (std::size_t w = 0; w < workloads.size(); ++w) {
        for (bool byteAtATime : {true, false}) {
            const std::string& path = workloads[w].path;
            benchmark::RegisterBenchmark(nameOf("size_1", w, byteAtATime).c_str(), sizeQuery, path, 1u, byteAtATime)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(nameOf("size_all", w, byteAtATime).c_str(), sizeQuery, path, kEveryIfd,
                                         byteAtATime)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(nameOf("repair", w, byteAtATime).c_str(), repair, path, byteAtATime)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    int benchmarkArgc = argc - 1;
    argv[1] = argv[0];
    benchmark::Initialize(&benchmarkArgc, argv + 1);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(workloads);
    benchmark::Shutdown();
    return 0;
}
