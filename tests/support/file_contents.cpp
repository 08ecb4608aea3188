// Reading a whole file for the tests: see file_contents.h.
#include "file_contents.h"

#include <fstream>

namespace tifftest {

std::string fileText(const std::filesystem::path& path) {
    std::string text;
    std::ifstream in(path, std::ios::binary);
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<std::size_t>(in.gcount()));
    return text;
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    const std::string text = fileText(path);
    return {text.begin(), text.end()};
}

}  // namespace tifftest
