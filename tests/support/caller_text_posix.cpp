// The text contract on POSIX: a malloc'd char*.
#include <cstdlib>
#include <cstring>

#include "caller_text.h"

namespace tifftest {

std::string textOf(const TiffTagInfo& info) { return info.text ? std::string(info.text) : std::string(); }

void freeText(TiffTagInfo& info) {
    std::free(info.text);
    info.text = nullptr;
}

}  // namespace tifftest
