// The results of a parallel batch that are done but not yet printed, by
// their number in input order. The numbers out at once are few (the
// batch's window) and the next to print is always the lowest, so they sit
// in a queue from the next to print on, not in a tree: putting one and
// taking the next cost no search and, once the queue has grown, no
// allocation.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "batch/file_result.h"

namespace tool {

struct NumberedResult {
    std::string path;
    FileResult result;
};

class WaitingResults {
public:
    // Keeps file `number`'s result; `number` is at least nextNumber() and
    // not put before.
    void put(std::size_t number, std::string path, FileResult result) {
        std::size_t at = number - next_;
        if (at >= slots_.size()) slots_.resize(at + 1);
        slots_[at] = NumberedResult{std::move(path), std::move(result)};
    }

    // The result of nextNumber(), when it is done; the next number on.
    std::optional<NumberedResult> takeNext() {
        if (slots_.empty() || !slots_.front()) return std::nullopt;
        std::optional<NumberedResult> taken = std::move(slots_.front());
        slots_.pop_front();
        ++next_;
        return taken;
    }

    // After an interrupt, when files in the middle were never started: the
    // lowest result kept, past any gap before it; nullopt when none is left.
    std::optional<NumberedResult> takeAnyLeft() {
        while (!slots_.empty() && !slots_.front()) {
            slots_.pop_front();
            ++next_;
        }
        return takeNext();
    }

    std::size_t nextNumber() const { return next_; }

private:
    std::size_t next_ = 0;
    std::deque<std::optional<NumberedResult>> slots_;  // slots_[i]: file next_ + i
};

}  // namespace tool
