// The one budget of a file's listing, whoever reads it (the exports or the
// tool's own reader): counted in the order the listing hands entries over,
// the chain's and every sub-IFD's entries toward the entry bound, the most
// output they can make toward the output bound, and the memory one IFD
// with its sub-IFDs holds, and the output it makes, toward
// kMostBytesPerIfd, so that no IFD's output is ever held whole beyond it.
// Ctrl-C or SIGTERM stops the listing at the next IFD. Every cut is told
// the same way (ListingEnd's truncated and stoppedBy), so the words of a
// cut do not depend on who read the file.
#pragma once

#include <cstdint>

#include "listing/listing_model.h"

namespace tool {

class ListingBudget {
public:
    ListingBudget(const ListingLimits& limits, const ListingVisitor& visitor, ListingEnd& end)
        : limits_(limits), visitor_(visitor), end_(end) {}

    // An IFD of the chain begins: its memory counts from nothing.
    void startIfd() { ifdHeld_ = ifdOutput_ = 0; }
    // The visitor has written all that was taken.
    void written() { pending_ = 0; }

    // Whether the entry bound leaves room for one more entry; at the
    // bound the listing is cut.
    bool roomForAnEntry();
    std::uint64_t entriesLeft() const;

    // Counts `entry` in, or cuts the listing before it.
    bool take(const Entry& entry);

    bool truncated() const { return end_.truncated; }

    // Ctrl-C or SIGTERM has come: the listing stops before the next IFD.
    bool interrupted();

    // The raw reader took a sub-IFD's entries only so far: at the entry
    // bound, or where one IFD's sub-IFDs passed what it may hold.
    void cutWhereTheRawReaderStopped() {
        if (roomForAnEntry()) cut(ListingBound::kOneIfd);
    }

private:
    bool cut(ListingBound bound) {
        end_.truncated = true;
        end_.stoppedBy = bound;
        return false;
    }

    const ListingLimits& limits_;
    const ListingVisitor& visitor_;
    ListingEnd& end_;
    std::uint64_t pending_ = 0;  // the most output of what was taken and not yet written
    std::uint64_t ifdHeld_ = 0;
    std::uint64_t ifdOutput_ = 0;  // the most output of the IFD's entries
};

}  // namespace tool
