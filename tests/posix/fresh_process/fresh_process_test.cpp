// Every export called first thing in a process of its own, before any
// OpenTIFF, behaves as with no open file. Each case runs in a child forked
// from a parent that never calls an export, so the library's state in the
// child is the state a new process starts with. The child holds a valid
// TIFF file as its descriptor 0: a library that believed a file open at
// start-up (its descriptor 0) would read that file, or close it, and the
// case would see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "caller_text.h"
#include "taglens.h"
#include "temp_file.h"
#include "tiff_builder.h"

using namespace tifftest;

namespace {

constexpr std::int32_t kUnset = -7;

Bytes aTiff() {
    return TiffBuilder()
        .ifd()
        .shortValue(kImageWidth, 640)
        .shortValue(kImageLength, 480)
        .longValue(kStripOffsets, 8)
        .longValue(kStripByteCounts, 90000)
        .rational(kXResolution, 300, 1)
        .build();
}

// The file the child put on descriptor 0, to tell it from a file opened
// later that took the freed number.
ino_t inodeOnZero = 0;

ino_t inodeOf(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 ? info.st_ino : 0;
}
bool descriptorZeroKept() { return inodeOnZero != 0 && inodeOf(0) == inodeOnZero; }

// Runs `check` in a fresh child with `onDescriptorZero` open as its
// descriptor 0. Returns what the child found wrong, "" when nothing.
std::string inFreshProcess(const char* onDescriptorZero, const std::function<std::string()>& check) {
    int report[2];
    if (pipe(report) != 0) return "pipe failed";
    pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(report[0]);
        int fd = open(onDescriptorZero, O_RDONLY);
        bool onZero = fd >= 0 && dup2(fd, 0) == 0;
        inodeOnZero = inodeOf(0);
        std::string broken = onZero ? check() : "cannot open the file as descriptor 0";
        if (write(report[1], broken.data(), broken.size()) != static_cast<ssize_t>(broken.size())) _exit(2);
        _exit(0);
    }
    close(report[1]);
    std::string broken;
    char chunk[256];
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) broken.append(chunk, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) broken += " (the child did not exit cleanly)";
    return broken;
}

struct FirstCall {
    const char* name;
    // Returns "" when the export behaved as with no open file.
    std::function<std::string(const std::string& path)> call;
};

std::string expect(bool holds, const char* what) { return holds ? "" : what; }

const FirstCall kFirstCalls[] = {
    {"GetHeader",
     [](const std::string&) {
         TiffHeaderInfo header{{'x'}, kUnset, 7, kUnset};
         std::int32_t result = GetHeader(0, &header);
         return expect(result == ResultFailed && header.version == kUnset && header.firstIfdOffset == 7,
                       "GetHeader did not fail with its record untouched");
     }},
    {"GetTag",
     [](const std::string&) {
         TiffHeaderInfo header{{'I', 'I'}, 42, 8, 5};
         TagInfo info;
         info.tag = kUnset;
         std::int32_t result = GetTag(0, 1, 1, &info, &header);
         return expect(result == ResultFailed && info.tag == kUnset && info.TiffTagInfo::text == nullptr,
                       "GetTag did not fail with its record untouched");
     }},
    {"GetIFDCount", [](const std::string&) { return expect(GetIFDCount(0) == 0, "GetIFDCount was not 0"); }},
    {"CloseTIFF",
     [](const std::string&) {
         std::int32_t result = CloseTIFF(0);
         return expect(result == ResultFailed && descriptorZeroKept(), "CloseTIFF closed something");
     }},
    {"OpenTIFF",
     [](const std::string& path) {
         std::int32_t opened = OpenTIFF(0, path.c_str());
         bool zeroKept = descriptorZeroKept();
         std::int32_t closed = CloseTIFF(0);
         return expect(opened == ResultOk && closed == ResultOk && zeroKept,
                       "OpenTIFF closed descriptor 0 as if a file were open");
     }},
    {"GetTIFFWidth_Height_And_Resolution",
     [](const std::string& path) {
         std::int32_t out[4] = {kUnset, kUnset, kUnset, kUnset};
         std::int32_t result =
             GetTIFFWidth_Height_And_Resolution(0, path.c_str(), 1, &out[0], &out[1], &out[2], &out[3]);
         return expect(result == ResultOk && out[0] == 640 && out[2] == 300 && descriptorZeroKept(),
                       "the size query failed or closed descriptor 0");
     }},
    {"FixStripByteCounts",
     [](const std::string& path) {
         std::int32_t result = FixStripByteCounts(0, path.c_str(), static_cast<std::uint32_t>(aTiff().size()));
         return expect(result == ResultOk && descriptorZeroKept(), "the repair failed or closed descriptor 0");
     }},
};

void PrintTo(const FirstCall& first, std::ostream* out) { *out << first.name; }

class FreshProcess : public testing::TestWithParam<FirstCall> {};

TEST_P(FreshProcess, TheFirstCallSeesNoOpenFile) {
    TempFile onDescriptorZero(aTiff());
    TempFile named(aTiff());  // what the exports that take a path open
    const FirstCall& first = GetParam();
    EXPECT_EQ(inFreshProcess(onDescriptorZero.path(), [&] { return first.call(named.path()); }), "");
    EXPECT_EQ(onDescriptorZero.read(), aTiff()) << "nothing was written through descriptor 0";
}

INSTANTIATE_TEST_SUITE_P(EveryExport, FreshProcess, testing::ValuesIn(kFirstCalls),
                         [](const testing::TestParamInfo<FirstCall>& info) { return std::string(info.param.name); });

}  // namespace
