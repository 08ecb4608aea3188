// The tool's own reading of a file, in this process, under the bounds a
// run over hostile files relies on: the listing with values and sub-IFDs
// (JSON) and without (text, CSV), within a small budget of entries and
// output; check; the map's page; and the repair's prediction. Each must end
// within its bounds on any input; the fuzz target (fuzz_tool.cpp) and the
// regression test run every input through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tooldriver {

// The entries and output bytes the driver gives each listing: far below
// the defaults, so that an input that slips past a bound shows it.
constexpr unsigned long long kEntries = 2000;
constexpr unsigned long long kOutputBytes = 1 << 20;

// Runs everything over the file at `path`; "" when every bound held, else
// the first that broke.
std::string driveTool(const std::string& path);

// The same over a file's bytes in memory, when the tool reads the file
// itself (big-endian or BigTIFF): `broken` as driveTool gives it, and
// true. False, with nothing run, for any other file: the exports read
// only from a path.
bool driveToolInMemory(const std::uint8_t* data, std::size_t size, std::string& broken);

}  // namespace tooldriver
