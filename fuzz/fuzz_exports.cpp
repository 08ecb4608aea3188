// The libFuzzer target: every input is the content of a file, and every
// export runs over it (export_driver.h). A broken rule aborts, so libFuzzer
// keeps the input as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "export_driver.h"

namespace {

std::string scratchDir() {
    // Two small files are written per input: memory-backed when possible.
    if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr ? tmp : "/tmp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Fork mode runs many processes at once: the pid keeps their files apart.
    static tifftest::ExportDriver driver(scratchDir(), "taglens-fuzz-" + std::to_string(getpid()));
    std::string broken = driver.drive(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "taglens fuzz: rule broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
