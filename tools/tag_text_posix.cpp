// The POSIX text contract: `text` is NULL or from malloc, freed with free().
#include <cstdlib>

#include "tag_text.h"

namespace tool {

std::string tagText(const TiffTagInfo& info) { return info.text ? std::string(info.text) : std::string(); }

void freeTagText(TiffTagInfo& info) {
    std::free(info.text);
    info.text = nullptr;
}

}  // namespace tool
