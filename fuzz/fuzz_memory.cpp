// The in-memory libFuzzer target: the same exports, calling orders and rules
// as the file-based target (export_driver.h), over the core linked with the
// in-memory test platform. No export reaches the file system, so an input
// costs microseconds rather than the open, write and close calls of a real
// file; the file-based target keeps the POSIX layer itself fuzzed.
//
// Then the platform fails under each export once (checkPlatformFailures),
// as the fault tests (tests/fault) make it fail over their fixed file:
// a read or a seek (which, and its number, from the input's last byte),
// a write, the close, the text hand-over, a path that does not open. An export that
// met the failure fails, with its outputs untouched and the file unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace mem = memoryplatform;

const char* const kFaultSubject = "faults-subject.tif";
const char* const kMissing = "faults-missing.tif";
constexpr std::int32_t kUnset = -12345;

// Arms the `which` fault at the `nth` platform call of its kind from now.
// Returns a check of whether the export reached that call.
struct ArmedFault {
    int mem::Calls::*counter;
    int armedAt;
    bool met() const { return mem::calls().*counter >= armedAt; }
};
ArmedFault arm(int mem::Faults::*which, int mem::Calls::*counter, int nth) {
    mem::faults() = mem::Faults{};
    mem::faults().*which = mem::calls().*counter + nth;
    return {counter, mem::calls().*counter + nth};
}

std::string checkPlatformFailures(const std::vector<std::uint8_t>& bytes) {
    const std::uint8_t choice = bytes.empty() ? 0 : bytes.back();
    const bool seeks = choice % 2 == 1;
    const int nth = 1 + choice / 2 % 3;
    int mem::Faults::*which = seeks ? &mem::Faults::failSeek : &mem::Faults::failRead;
    int mem::Calls::*counter = seeks ? &mem::Calls::seeks : &mem::Calls::reads;
    const std::string kind = std::string(seeks ? "seek " : "read ") + std::to_string(nth) + " failing";
    mem::putFile(kFaultSubject, bytes);
    std::string broken;

    // GetHeader, then GetIFDCount and GetTag on what it left.
    if (OpenTIFF(0, kFaultSubject) != ResultOk) return "OpenTIFF failed on a file in memory";
    TiffHeaderInfo header{{'x'}, kUnset, 7, kUnset};
    ArmedFault fault = arm(which, counter, nth);
    std::int32_t result = GetHeader(0, &header);
    if (fault.met() && (result != ResultFailed || header.version != kUnset))
        broken = "GetHeader, " + kind + ": returned " + std::to_string(result) + " or wrote its record";
    if (broken.empty() && fault.met() && GetIFDCount(0) != 0) broken = "GetIFDCount after a failed GetHeader";
    mem::faults() = mem::Faults{};
    if (broken.empty() && GetHeader(0, &header) == ResultOk) {
        fault = arm(which, counter, nth);
        std::int32_t count = GetIFDCount(0);
        if (fault.met() && count != 0) broken = "GetIFDCount, " + kind + ": counted " + std::to_string(count);
        mem::faults() = mem::Faults{};
    }
    if (broken.empty() && GetHeader(0, &header) == ResultOk && GetIFDCount(0) > 0) {
        tifftest::TagInfo info;
        info.tag = kUnset;
        fault = arm(which, counter, nth);
        result = GetTag(0, 1, 1, &info, &header);
        if (fault.met() && (result != ResultFailed || info.tag != kUnset || info.TiffTagInfo::text != nullptr))
            broken = "GetTag, " + kind + ": returned " + std::to_string(result) + " or wrote its record";
        mem::faults() = mem::Faults{};
        mem::faults().failText = true;
        const TiffTagInfo before = info;
        if (broken.empty() && GetTag(0, 1, 1, &info, &header) != ResultFailed)
            broken = "GetTag succeeded with a failing text hand-over";
        if (broken.empty() && std::memcmp(&before, static_cast<TiffTagInfo*>(&info), sizeof before) != 0)
            broken = "GetTag wrote its record when the text hand-over failed";
        mem::faults() = mem::Faults{};
    }
    mem::faults().failClose = true;
    if (broken.empty() && CloseTIFF(0) != ResultFailed) broken = "CloseTIFF succeeded with a failing close";
    mem::faults() = mem::Faults{};
    if (!broken.empty()) return broken;

    // The size query and the repair.
    std::int32_t out[4] = {kUnset, kUnset, kUnset, kUnset};
    fault = arm(which, counter, nth);
    result = GetTIFFWidth_Height_And_Resolution(0, kFaultSubject, 2, &out[0], &out[1], &out[2], &out[3]);
    if (fault.met() && (result != ResultFailed || out[0] != kUnset || out[3] != kUnset))
        return "size query, " + kind + ": returned " + std::to_string(result) + " or wrote its outputs";
    const auto length = static_cast<std::uint32_t>(bytes.size());
    // One repair a run, under the failure the input picks: the read or seek,
    // the first write, or the close. Every repair reads the whole first
    // IFD, which is most of an input's time.
    switch (choice / 6 % 3) {
        case 0: fault = arm(which, counter, nth); break;
        case 1: fault = arm(&mem::Faults::failWrite, &mem::Calls::writes, 1); break;
        default:
            mem::faults() = mem::Faults{};
            mem::faults().failClose = true;
            break;
    }
    const bool closeFails = mem::faults().failClose;
    result = FixStripByteCounts(0, kFaultSubject, length / 2);
    mem::faults() = mem::Faults{};
    if (closeFails && result != ResultFailed) return "repair succeeded with a failing close";
    if (!closeFails && fault.met() && (result != ResultFailed || mem::file(kFaultSubject) != bytes))
        return "repair, a failing read, seek or write: returned " + std::to_string(result) + " or changed the file";

    // A path that does not open.
    std::fill(out, out + 4, kUnset);
    if (OpenTIFF(0, kMissing) != ResultFailed || FixStripByteCounts(0, kMissing, length) != ResultFailed ||
        GetTIFFWidth_Height_And_Resolution(0, kMissing, 1, &out[0], &out[1], &out[2], &out[3]) != ResultFailed ||
        out[0] != kUnset)
        return "an export succeeded on a path that does not open";
    mem::removeFile(kFaultSubject);
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFiles files;
    static tifftest::ExportDriver driver(files, "memory");
    std::string broken = driver.drive(data, size);
    if (broken.empty()) broken = checkPlatformFailures(std::vector<std::uint8_t>(data, data + size));
    if (!broken.empty()) {
        std::fprintf(stderr, "taglens fuzz: rule broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
