// A file's whole contents, for the tests that read back what a program
// wrote, a golden file or the test data. Read in blocks by code compiled
// optimised: the test programs' own code is not, and a stream iterator
// there reads the megabytes of the test data a byte at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tifftest {

// Empty when the file cannot be read.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path);
std::string fileText(const std::filesystem::path& path);

}  // namespace tifftest
