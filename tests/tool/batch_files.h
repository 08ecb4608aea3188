// Small files and text helpers shared by the batch tests of both platforms
// (batch_test.cpp, batch_win32_test.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace tooltest
