// What a check of one file finds: the IFDs it visited, the findings with
// where each lies, and the file's regions (header, IFDs, values, image
// data) as data, from which overlaps are found and a map can be drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/check_codes.h"
#include "repair/repair_prediction.h"
#include "tiff/file_layout.h"

namespace tool {

struct Where {
    std::string ifd;                   // "IFD 2", "IFD 1 / EXIF"; empty for the header
    std::optional<std::uint16_t> tag;  // the entry's tag
    std::optional<std::uint64_t> offset;
    std::optional<std::uint64_t> length;
};

struct Finding {
    CheckCode code = CheckCode::kCheckLimit;
    Where where;
    std::string message;
    bool fixable = false;  // `taglens fix` repairs it
};

enum class RegionKind : std::uint8_t { kHeader, kIfd, kValue, kImageData };

struct Region {
    RegionKind kind = RegionKind::kHeader;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;   // the bytes it claims within the file
    std::uint32_t ifd = 0;      // index into CheckReport::ifds
    std::uint16_t tag = 0;      // the entry it belongs to (values and image data)
    std::uint32_t element = 0;  // strip or tile number from 1 (image data)
    std::uint64_t pastEnd = 0;  // the bytes it claims past the end of the file
};

struct CheckedIfd {
    std::string name;  // as in Where::ifd
    std::uint64_t offset = 0;
    std::uint64_t entryCount = 0;
};

// How many findings of one code a report lists; the rest are counted.
constexpr std::size_t kListedPerCode = 20;

struct CheckReport {
    std::vector<CheckedIfd> ifds;
    std::vector<Finding> findings;
    std::array<std::size_t, kCheckCodeCount> counts{};  // every finding, listed or not
    std::vector<Region> regions;
    // What lies wholly past the end of the file (length 0, all of it in
    // pastEnd): not in `regions`, since no byte of it can overlap another,
    // but a map draws it beyond the end.
    std::vector<Region> regionsPastEnd;
    bool readFailed = false;  // a read of the file failed: the check is incomplete
    // Ctrl-C or SIGTERM stopped the check before an IFD: what follows it
    // was not checked, so the findings are not the whole file's.
    bool interrupted = false;
    // What FixStripByteCounts would do to the file.
    RepairPrediction repair;
    // The bytes the strip that repair mends needs uncompressed, when its
    // size is judged (data-short, data-long).
    std::optional<std::uint64_t> mendedStripNeeds;
    Layout layout;  // the file's byte order and offset width

    std::size_t count(Severity severity) const;
    // Findings of `code` counted but not listed.
    std::size_t notListed(CheckCode code) const;
};

}  // namespace tool
