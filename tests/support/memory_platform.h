// A test platform: files held in memory, and platform calls that fail on
// demand (the Nth read, seek or write, a short write, the close, the text
// hand-over). Linked with the core in place of the POSIX layer by the fault
// tests, and by the in-memory fuzz target, which runs thousands of inputs a
// second because no export reaches the file system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace memoryplatform {

using Bytes = std::vector<std::uint8_t>;

struct Faults {
    int failRead = 0;    // the Nth platform read fails (from 1; 0: none)
    int failSeek = 0;    // the Nth platform seek fails
    int failWrite = 0;   // the Nth platform write fails, writing nothing
    int shortWrite = 0;  // the Nth platform write stores only 2 bytes
    bool failClose = false;
    bool failText = false;
};

struct Calls {
    int reads = 0, seeks = 0, writes = 0;
};

// Forgets every file, fault and count.
void reset();
void putFile(const std::string& path, Bytes bytes);
void removeFile(const std::string& path);
const Bytes& file(const std::string& path);
Faults& faults();
const Calls& calls();

}  // namespace memoryplatform
