// Following the chain of image file directories of the open file.
#pragma once

#include <cstdint>

namespace taglens {

// The link of the IFD at `offset`: the first IFD's link lies after the entry
// count it is given; every other IFD's after the count read from the file.
std::uint32_t linkAfterIfd(std::uint32_t offset, std::uint32_t firstIfdOffset,
                           std::int32_t firstIfdEntryCount);

// Number of distinct IFDs from the first one, at most `limit`; when there
// are `limit` of them, `*lastOffset` (when given) is the offset of the last.
std::uint32_t countIfdsUpTo(std::uint32_t firstIfdOffset, std::int32_t firstIfdEntryCount,
                            std::uint32_t limit, std::uint32_t* lastOffset = nullptr);

// Number of distinct IFDs of the open file's chain, from the header values
// in the state; 0 when no file is open or the first offset is 0.
std::int32_t countIfds();

// Places the position at the first entry of IFD `ifdIndex` (from 1) and
// returns its entry count; 0 when there is no such IFD or no file is open.
// lastLink then holds the offset of that IFD.
std::int32_t seekToIfd(std::int32_t ifdIndex, std::uint32_t firstIfdOffset,
                       std::int32_t firstIfdEntryCount);

}  // namespace taglens
