// What tiffdump prints about a file: byte order and version, the main chain
// of IFDs with their offsets, and every entry's tag, type and count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace differential {

struct DumpEntry {
    std::uint32_t tag = 0, type = 0, count = 0;
};

struct DumpIfd {
    std::uint32_t offset = 0;
    std::vector<DumpEntry> entries;
};

struct Dump {
    bool bigEndian = false;
    bool bigTiff = false;
    bool notTiff = false;     // tiffdump found no TIFF header
    std::vector<DumpIfd> ifds;
    std::string messages;     // what tiffdump said on stderr
};

// Runs tiffdump on `path` and parses its output.
Dump runTiffdump(const std::string& tiffdump, const std::string& path);

}  // namespace differential
