// Counting the distinct IFDs of a chain exactly, without allocation.
//
// Invariant: the chain is x0 = first, x1 = next(x0), x2 = next(x1), ...,
// where next() is a pure function of the offset and a link of 0 ends the
// chain. Its IFDs are distinct up to the first offset seen twice, at index
// r = mu + lambda (the tail before the loop plus the loop's length), and a
// walk that must visit each IFD once stops there.
//
// Brent's method finds lambda: a marker waits at x(2^k - 1) while the walk
// takes the next 2^k steps. A repeat within the first r steps is seen
// before step 3r + 1, so a walk asked for at most `limit` IFDs can stop at
// step 3 * limit without having missed one. A second pass with two cursors
// lambda apart finds mu.
#pragma once

#include <algorithm>
#include <cstdint>

namespace taglens {

// Returns the number of distinct IFDs in the chain from `first`, or `limit`
// when there are at least that many. `first` == 0 means no IFD at all.
template <typename Next>
std::uint32_t countDistinctIfds(std::uint32_t first, std::uint32_t limit, Next next) {
    if (first == 0 || limit == 0) return 0;
    const std::uint64_t enough = 3 * static_cast<std::uint64_t>(limit);
    std::uint32_t marker = first;
    std::uint64_t markerIndex = 0;
    std::uint64_t window = 1;
    std::uint32_t walker = first;
    std::uint64_t index = 0;
    std::uint64_t loopLength = 0;
    for (;;) {
        std::uint32_t link = next(walker);
        // A chain that reaches a zero link has no loop: all its IFDs differ.
        if (link == 0) return static_cast<std::uint32_t>(std::min<std::uint64_t>(index + 1, limit));
        walker = link;
        ++index;
        if (walker == marker) {
            loopLength = index - markerIndex;
            break;
        }
        if (index >= enough) return limit;
        if (index - markerIndex == window) {
            marker = walker;
            markerIndex = index;
            window *= 2;
        }
    }
    std::uint32_t behind = first;
    std::uint32_t ahead = first;
    for (std::uint64_t i = 0; i < loopLength; ++i) ahead = next(ahead);
    std::uint64_t tail = 0;
    while (behind != ahead && tail + loopLength < limit) {
        behind = next(behind);
        ahead = next(ahead);
        ++tail;
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(tail + loopLength, limit));
}

}  // namespace taglens
