// The distinct-IFD walk against a plain reference (a set of seen offsets)
// over many random chains: paths, loops back to the start, loops to a later
// IFD, self-links, and limits below, at and above the chain's length.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "reader/chain_walk.h"

namespace {

// The distinct IFDs, at most `limit`, and the offset of the last one counted.
std::uint32_t referenceCount(std::uint32_t first, std::uint32_t limit, const std::vector<std::uint32_t>& next,
                             std::uint32_t& last) {
    std::set<std::uint32_t> seen;
    for (std::uint32_t at = first; at != 0 && !seen.count(at) && seen.size() < limit; at = next[at]) {
        seen.insert(at);
        last = at;
    }
    return static_cast<std::uint32_t>(seen.size());
}

TEST(ChainWalk, MatchesASetOfSeenOffsets) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 20000; ++round) {
        // Offsets 1..n link to 0..n; a small n makes loops likely.
        std::uint32_t n = 1 + random() % (round < 10000 ? 12 : 300);
        std::vector<std::uint32_t> next(n + 1, 0);
        for (std::uint32_t i = 1; i <= n; ++i) next[i] = random() % (n + 1);
        std::uint32_t first = 1 + random() % n;
        std::uint32_t calls = 0;
        auto link = [&](std::uint32_t at) {
            ++calls;
            return next[at];
        };
        for (std::uint32_t limit : {0u, 1u, 2u, 3u, 5u, n / 2, n, n + 1, 0xFFFFFFFFu}) {
            calls = 0;
            std::uint32_t expectedLast = 0, last = 0;
            std::uint32_t expected = referenceCount(first, limit, next, expectedLast);
            ASSERT_EQ(taglens::countDistinctIfds(first, limit, link, &last), expected)
                << "round " << round << " limit " << limit;
            if (expected == limit && limit > 0) {
                ASSERT_EQ(last, expectedLast) << "round " << round;
            }
            // Linear work: a few passes over at most the chain's distinct IFDs.
            EXPECT_LE(calls, 4 * (static_cast<std::uint64_t>(std::min(limit, n)) + 1));
        }
    }
}

TEST(ChainWalk, OffsetZeroIsNoIfd) {
    EXPECT_EQ(taglens::countDistinctIfds(0, 10, [](std::uint32_t) { return 8u; }), 0u);
}

TEST(ChainWalk, LongPathsAndLongLoops) {
    // 1 -> 2 -> ... -> 100000 -> 0, and the same closed onto 50000.
    auto path = [](std::uint32_t at) { return at < 100000 ? at + 1 : 0u; };
    auto loop = [](std::uint32_t at) { return at < 100000 ? at + 1 : 50000u; };
    EXPECT_EQ(taglens::countDistinctIfds(1, 0xFFFFFFFF, path), 100000u);
    EXPECT_EQ(taglens::countDistinctIfds(1, 0xFFFFFFFF, loop), 100000u);
    EXPECT_EQ(taglens::countDistinctIfds(1, 70000, loop), 70000u);
}

}  // namespace
