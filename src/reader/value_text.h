// Building an entry's value text in the TextBuffer: decimals, list layout
// with its line breaks, and the cap of 2047 characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/library_state.h"

namespace taglens {

// Writes the decimal of v into `digits` (room for 11) and returns its length.
std::size_t formatSigned(std::int32_t v, char* digits);
std::size_t formatUnsigned(std::uint32_t v, char* digits);

// Appends to the TextBuffer from its start; never passes kTextCapacity and
// always leaves the text NUL-terminated with three more NULs after it.
class TextWriter {
public:
    TextWriter() : text_(libraryState.textBuffer) { finish(); }

    std::size_t length() const { return length_; }
    char last() const { return length_ == 0 ? '\0' : text_[length_ - 1]; }
    bool fits(std::size_t more) const { return length_ + more <= kTextCapacity; }

    // Appends when it fits; returns whether it did.
    bool append(const char* chars, std::size_t count);
    // One character, the hot path of ASCII values: the three NULs after
    // the old end are already there, so only the fourth is new.
    bool append(char c) {
        if (!fits(1)) return false;
        text_[length_++] = c;
        text_[length_ + (kTextBufferSize - kTextCapacity - 1)] = '\0';
        return true;
    }

private:
    void finish() {
        for (std::size_t i = 0; i < kTextBufferSize - kTextCapacity; ++i) text_[length_ + i] = '\0';
    }

    char* text_;
    std::size_t length_ = 0;
};

}  // namespace taglens
