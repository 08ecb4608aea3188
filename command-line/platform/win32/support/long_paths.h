// Paths longer than MAX_PATH (260 characters) on Windows (long_paths.cpp;
// Windows only). The tool's own calls take every path in its "\\?\" form,
// which the wide-character functions open at any length; TAGLENS.dll opens
// with CreateFileA, which no form of a long path gets past, so it is given
// the path's short (8.3) form instead.
#pragma once

#include <string>

namespace tool {

// `path` (UTF-8) for the wide-character functions: made absolute as
// Windows would (GetFullPathNameW: "." and ".." resolved, "/" read as
// "\"), then "\\?\C:\..." or "\\?\UNC\server\share\...". A device
// ("\\.\NUL") or a path already in "\\?\" form is left as it is.
std::wstring extendedPath(const std::string& path);

// Whether `path`, made absolute, is too long for the ANSI functions.
bool isLongerThanMaxPath(const std::string& path);

// The short (8.3) form of an existing `path`, absolute and without the
// "\\?\" prefix: each folder and name as the volume keeps it in 8.3 form,
// or as it is where the volume keeps none. Empty when the system cannot
// give one; GetLastError then says why.
std::wstring shortPath(const std::string& path);

}  // namespace tool
