// Counting a listing's entries, output and memory against its bounds.
#include "listing/listing_budget.h"

#include <limits>

#include "platform/interrupts.h"

namespace tool {

bool ListingBudget::roomForAnEntry() {
    // cut() returns false, so this last operand both records the bound and gives the answer. With
    // a limit of 100, the 101st entry is refused.
    return limits_.entries == 0 || end_.entries < limits_.entries || cut(ListingBound::kEntries);
}

std::uint64_t ListingBudget::entriesLeft() const {
    return limits_.entries == 0 ? std::numeric_limits<std::uint64_t>::max() : limits_.entries - end_.entries;
}

bool ListingBudget::take(const Entry& entry) {
    if (!roomForAnEntry()) return false;
    const std::uint64_t output = mostOutputBytes(entry);
    // pending_ adds the entries taken since written() was last called.
    if (limits_.outputBytes != 0 && visitor_.outputBytes() + pending_ + output > limits_.outputBytes)
        return cut(ListingBound::kOutputBytes);
    const std::uint64_t held = heldBytes(entry);
    const std::uint64_t ifdOutput = output - numberOutputBytes(entry);
    if (ifdHeld_ + held > kMostBytesPerIfd || ifdOutput_ + ifdOutput > kMostBytesPerIfd)
        return cut(ListingBound::kOneIfd);
    // Totals change only once all bounds have passed, so a refused entry is not counted.
    ifdHeld_ += held;
    ifdOutput_ += ifdOutput;
    pending_ += output;
    ++end_.entries;
    return true;
}

bool ListingBudget::interrupted() {
    // Negating cut()'s false yields true; without an interrupt, && skips cut() and the listing
    // stays unmarked.
    return interruptRequested() != Interrupt::kNone && !cut(ListingBound::kInterrupted);
}

}  // namespace tool
