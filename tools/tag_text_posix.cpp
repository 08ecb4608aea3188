// The POSIX text contract: `text` is NULL or from malloc, freed with free().
#include <cstdlib>

#include "tag_text.h"

namespace tool {

void copyTagText(const TiffTagInfo& info, std::string& text) {
    if (info.text)
        text.assign(info.text);
    else
        text.clear();
}

void freeTagText(TiffTagInfo& info) {
    std::free(info.text);
    info.text = nullptr;
}

}  // namespace tool
