// Times a fuzz target's LLVMFuzzerTestOneInput over the inputs of files and
// folders, one input at a time, without libFuzzer: the rate of the kept
// corpus as the sanitized target runs it. Each input runs `repeats` times
// and counts by its median; the report gives the median over the inputs,
// the rate that median means, the rate over the whole corpus and the
// slowest inputs.
//
//   taglens_fuzz_rate_memory [--repeats N] FILE_OR_FOLDER...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 3;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (fs::is_directory(argv[i])) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.emplace_back(argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s [--repeats N] FILE_OR_FOLDER...: no inputs given\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<double, std::string>> perInput;  // seconds, name
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<double> runs;
        for (int r = 0; r < repeats; ++r) {
            const auto start = std::chrono::steady_clock::now();
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        perInput.emplace_back(median(runs), path.filename().string());
    }
    std::vector<double> seconds;
    double total = 0;
    for (const auto& [s, name] : perInput) {
        seconds.push_back(s);
        total += s;
    }
    const double mid = median(seconds);
    std::printf("%zu inputs, %d runs each\n", inputs.size(), repeats);
    std::printf("median per input: %.1f us = %.0f inputs/s\n", mid * 1e6, 1 / mid);
    std::printf("whole corpus:     %.1f ms = %.0f inputs/s (mean)\n", total * 1e3,
                static_cast<double>(inputs.size()) / total);
    std::sort(perInput.rbegin(), perInput.rend());
    std::printf("slowest:\n");
    for (std::size_t i = 0; i < perInput.size() && i < 5; ++i)
        std::printf("  %9.1f us  %s\n", perInput[i].first * 1e6, perInput[i].second.c_str());
    return 0;
}
