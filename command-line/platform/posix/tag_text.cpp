// The POSIX text contract: the text is NULL or from malloc, freed with free().
#include <cstdlib>

#include "platform/tag_text.h"

namespace tool {

void copyTagText(const void* text, std::string& into) {
    if (text)
        into.assign(static_cast<const char*>(text));
    else
        into.clear();
}

void freeTagText(void* text) { std::free(text); }

}  // namespace tool
