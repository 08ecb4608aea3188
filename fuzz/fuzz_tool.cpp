// The libFuzzer target of the tool's own reading, through tool_driver.h: an
// input the tool reads itself (big-endian, BigTIFF) from its bytes in
// memory; any other written to a file in the temporary folder (tmpfs where
// there is one), since the exports read only from a path. A bound that
// breaks aborts, so the input is kept.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tool_driver.h"

namespace {

std::string driveFromFile(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        return (folder / ("taglens-fuzz-tool-" + std::to_string(getpid()) + ".tif")).string();
    }();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    return tooldriver::driveTool(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string broken;
    if (!tooldriver::driveToolInMemory(data, size, broken)) broken = driveFromFile(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "a bound broke: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
