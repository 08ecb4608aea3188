// Numbers as the messages about a file write them.
#include "tiff/message_numbers.h"

namespace tool {

std::string grouped(std::uint64_t number) {
    std::string digits = std::to_string(number);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string counted(std::uint64_t number, const std::string& word) {
    return grouped(number) + " " + word + (number == 1 ? "" : "s");
}

}  // namespace tool
