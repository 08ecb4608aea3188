// Decimal formatting and the bounded text writer.
#include "reader/value_text.h"

#include <cstring>

namespace taglens {

std::size_t formatUnsigned(std::uint32_t v, char* digits) {
    // The length first, then the digits from the last one back: no reversal.
    std::size_t n = 1;
    for (std::uint32_t rest = v / 10; rest != 0; rest /= 10) ++n;
    for (std::size_t i = n; i-- > 0; v /= 10) digits[i] = static_cast<char>('0' + v % 10);
    return n;
}

std::size_t formatSigned(std::int32_t v, char* digits) {
    if (v >= 0) return formatUnsigned(static_cast<std::uint32_t>(v), digits);
    digits[0] = '-';
    // Negate in unsigned arithmetic so INT32_MIN does not overflow.
    return 1 + formatUnsigned(0u - static_cast<std::uint32_t>(v), digits + 1);
}

bool TextWriter::append(const char* chars, std::size_t count) {
    if (!fits(count)) return false;
    std::memcpy(text_ + length_, chars, count);
    length_ += count;
    finish();
    return true;
}

}  // namespace taglens
