// The fuzz regression cases of regressions.txt: one input per line, as
// "<failure class> <name> <hex bytes>". Blank lines and lines starting
// with '#' are skipped.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_files.h"

namespace tifftest {

inline std::vector<HostileFile> readRegressionCases(const std::string& path) {
    std::vector<HostileFile> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        HostileFile file;
        std::string hex;
        fields >> file.failureClass >> file.name >> hex;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            file.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        cases.push_back(file);
    }
    return cases;
}

}  // namespace tifftest
