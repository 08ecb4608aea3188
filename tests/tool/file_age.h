// Modification times for the tests of `fix`, which leaves alone a file
// modified within its settle time (--min-age, 60 s unless asked).
#pragma once

#include <chrono>
#include <filesystem>

namespace tooltest {

// Gives the file a modification time an hour back, as a file at rest in
// an archive has.
inline void makeSettled(const std::filesystem::path& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

}  // namespace tooltest
