// The benchmark workloads, made in a folder of the build (none is
// committed): 10,000 small single-page files, files of 1,000, 10,000 and
// 100,000 pages, a typical file of 25 entries, and the crafted hostile files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Workloads {
    std::vector<std::string> smallFiles;
    std::string pages1000, pages10000, pages100000;
    std::string typicalFile;
    std::vector<std::pair<std::string, std::string>> craftedFiles;  // name, path
};

// Makes the files that are not yet in `folder` and names them all.
Workloads makeWorkloads(const std::string& folder);

// Reads every byte of the files once, so they are in the page cache.
void warmPageCache(const Workloads& workloads);

// The 4 KiB blocks that the size query needs of a file (the header's, the
// first IFD's, the resolution values'), as block numbers.
std::vector<std::uint32_t> blocksForSizeQuery(const std::string& path);

// The 4 KiB blocks that each export of a listing must see, one list per
// call in calling order: GetHeader (the header and the first IFD's entry
// count), GetIFDCount (each IFD's count and link), then GetTag for every
// entry of every IFD (the entry and the values it renders). OpenTIFF and
// CloseTIFF read nothing.
std::vector<std::vector<std::uint32_t>> blocksForListing(const std::string& path);

}  // namespace bench
