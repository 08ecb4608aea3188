// Numbers as the messages about a file write them: grouped by thousands,
// and with the word they count.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

// "90,112".
std::string grouped(std::uint64_t number);
// "1 value", "2,048 values".
std::string counted(std::uint64_t number, const std::string& word);

}  // namespace tool
