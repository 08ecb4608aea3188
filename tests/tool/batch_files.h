// Small files, text helpers and the one-process comparison shared by the
// batch tests of both platforms (batch_test.cpp, batch_win32_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "tiff_builder.h"

namespace tooltest {

// A one-IFD file whose width tells it apart from the others.
inline tifftest::Bytes imageOfWidth(std::uint16_t width) {
    return tifftest::TiffBuilder().ifd().shortValue(tifftest::kImageWidth, width).build();
}

// What `taglens size` prints for such a file.
inline std::string sizeLine(const std::string& path, int width) {
    return path + ": width " + std::to_string(width) + ", height 0, x resolution 0, y resolution 0";
}

inline void writeFile(const std::filesystem::path& path, const tifftest::Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// A tree of `folders` folders of `perFolder` files each, every tenth one
// not a TIFF file, and one folder nested in the first: a walk long enough
// that the tool reads it ahead in blocks, and waits when it is far ahead.
inline void writeTreeOfManyFiles(const std::filesystem::path& root, int folders, int perFolder) {
    for (int folder = 0; folder < folders; ++folder) {
        const std::filesystem::path at = root / ("d" + std::to_string(folder)) / (folder == 0 ? "nested" : "");
        for (int i = 0; i < perFolder; ++i) {
            const std::string name = "f" + std::to_string(i) + ".tif";
            if (i % 10 == 9)
                writeFile(at / name, {'n', 'o', 't', '\n'});
            else
                writeFile(at / name, imageOfWidth(static_cast<std::uint16_t>(folder * perFolder + i)));
        }
    }
}

// Runs each command over `files` in `dir`, in one process and then with
// each of `jobs` as --jobs: the workers must give the same bytes on stdout
// and stderr and the same exit status, 1 here, since `files` holds bad ones.
inline void expectWorkersGiveWhatOneProcessGives(const std::vector<std::vector<std::string>>& commands,
                                                 const std::vector<std::string>& files, const std::string& dir,
                                                 std::initializer_list<const char*> jobs) {
    for (const auto& command : commands) {
        SCOPED_TRACE(::testing::PrintToString(command));
        std::vector<std::string> args = command;
        args.insert(args.end(), files.begin(), files.end());
        auto single = runTool(args, dir);
        EXPECT_EQ(single.exitStatus, 1);
        for (const char* count : jobs) {
            SCOPED_TRACE(std::string("--jobs ") + count);
            std::vector<std::string> parallelArgs = args;
            parallelArgs.insert(parallelArgs.begin() + 1, {"--jobs", count});
            auto parallel = runTool(parallelArgs, dir);
            EXPECT_EQ(parallel.exitStatus, single.exitStatus);
            EXPECT_EQ(parallel.rawOut, single.rawOut);
            EXPECT_EQ(parallel.rawErr, single.rawErr);
        }
    }
}

// Output of fix with each repair's modification time left out: the times
// of two copies of one file differ.
inline std::string withoutModificationTimes(std::string out) {
    const std::string key = "\"modifiedNanoseconds\":";
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + key.size())) {
        const std::size_t digits = at + key.size();
        while (digits < out.size() && out[digits] >= '0' && out[digits] <= '9') out.erase(digits, 1);
    }
    return out;
}

}  // namespace tooltest
