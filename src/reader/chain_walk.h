// Counting the distinct IFDs of a chain exactly, without allocation.
//
// Invariant: the chain is x0 = first, x1 = next(x0), x2 = next(x1), ...,
// where next() is a pure function of the offset and a link of 0 ends the
// chain. Its IFDs are distinct up to the first offset seen twice, at index
// r = mu + lambda (the tail before the loop plus the loop's length), and a
// walk that must visit each IFD once stops there.
//
// The walk to x(limit - 1) runs Brent's method on the way: a marker waits at
// x(2^k - 1) while the walk takes the next 2^k steps, so a loop is seen, and
// its length lambda known, before step 3r + 1 (the walk never runs forever,
// whatever the limit). When the walk reaches x(limit - 1) without seeing a
// loop, a repeat among the first `limit` IFDs would put x(limit - 1) on a
// loop of fewer than `limit` IFDs, which a probe of limit - 1 steps from it
// finds or rules out. Once lambda is known, two cursors lambda apart from
// the start meet after mu steps.
#pragma once

#include <algorithm>
#include <cstdint>

namespace taglens {

// Returns the number of distinct IFDs in the chain from `first`, or `limit`
// when there are at least that many; then `*lastOffset`, when given, is the
// offset of IFD number `limit`. `first` == 0 means no IFD at all.
template <typename Next>
std::uint32_t countDistinctIfds(std::uint32_t first, std::uint32_t limit, Next next,
                                std::uint32_t* lastOffset = nullptr) {
    if (first == 0 || limit == 0) return 0;
    std::uint32_t marker = first;
    std::uint64_t markerIndex = 0;
    std::uint64_t window = 1;
    std::uint32_t walker = first;
    std::uint64_t index = 0;
    std::uint64_t loopLength = 0;
    while (loopLength == 0 && index + 1 < limit) {
        std::uint32_t link = next(walker);
        // A chain that reaches a zero link has no loop: all its IFDs differ.
        if (link == 0) return static_cast<std::uint32_t>(index + 1);
        walker = link;
        ++index;
        if (walker == marker) {
            loopLength = index - markerIndex;
        } else if (index - markerIndex == window) {
            marker = walker;
            markerIndex = index;
            window *= 2;
        }
    }
    if (loopLength == 0) {
        // The walk stands at x(limit - 1): is it on a loop shorter than limit?
        std::uint32_t probe = walker;
        for (std::uint64_t step = 1; step < limit && loopLength == 0; ++step) {
            probe = next(probe);
            if (probe == 0) break;
            if (probe == walker) loopLength = step;
        }
        if (loopLength == 0) {
            if (lastOffset != nullptr) *lastOffset = walker;
            return limit;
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
    std::uint64_t distinct = tail + loopLength;
    if (distinct < limit) return static_cast<std::uint32_t>(distinct);
    // Only a loop found by the probe gets here, so the walk is at x(limit - 1).
    if (lastOffset != nullptr) *lastOffset = walker;
    return limit;
}

}  // namespace taglens
