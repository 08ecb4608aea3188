// What libtiff's API reports about a file, directory by directory: the
// value of a tag that holds one SHORT or LONG value, width, height and both
// resolutions, and why libtiff refused a directory when it did.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace differential {

struct LibtiffDirectory {
    std::map<std::uint32_t, double> singleValues;  // tag -> value, as libtiff keeps it
    std::optional<std::uint32_t> width, height;
    std::optional<float> xResolution, yResolution;
};

struct LibtiffFile {
    std::vector<LibtiffDirectory> directories;  // those libtiff read, in chain order
    bool refused = false;                       // libtiff reported an error
    std::string messages;                       // its errors and warnings
};

// Opens `path` with libtiff and reads every directory of the main chain;
// `singleValueTags[i]` names the tags whose values to fetch in directory i.
LibtiffFile readWithLibtiff(const std::string& path,
                            const std::vector<std::vector<std::uint32_t>>& singleValueTags);

}  // namespace differential
