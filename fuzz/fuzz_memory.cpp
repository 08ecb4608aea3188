// The in-memory libFuzzer target: the same exports, calling orders and rules
// as the file-based target (export_driver.h), over the core linked with the
// in-memory test platform. No export reaches the file system, so an input
// costs microseconds rather than the open, write and close calls of a real
// file; the file-based target keeps the POSIX layer itself fuzzed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export_driver.h"
#include "memory_platform.h"

namespace {

// The driver's scratch files as files of the memory platform.
class MemoryFiles : public tifftest::ScratchFiles {
public:
    bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) override {
        memoryplatform::putFile(path, bytes);
        return true;
    }
    std::vector<std::uint8_t> read(const std::string& path) override { return memoryplatform::file(path); }
    void remove(const std::string& path) override { memoryplatform::removeFile(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFiles files;
    static tifftest::ExportDriver driver(files, "memory");
    std::string broken = driver.drive(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "taglens fuzz: rule broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
