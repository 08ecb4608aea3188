// The system's words for an errno value, which every message of the POSIX
// layer ends with.
#pragma once

#include <cstring>
#include <string>

namespace tool {

inline std::string errorText(int error) { return std::strerror(error); }

}  // namespace tool
