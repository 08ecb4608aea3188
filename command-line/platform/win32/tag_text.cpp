// The Windows text contract: the text is NULL or a BSTR, freed with
// SysFreeString. The library puts 8-bit text where the BSTR's 16-bit
// characters go, so its bytes are read as they are, up to their NUL and
// within the string's byte length.
#include <windows.h>
#include <oleauto.h>

#include <cstring>

#include "platform/tag_text.h"

namespace tool {

void copyTagText(const void* text, std::string& into) {
    if (text == nullptr) {
        into.clear();
        return;
    }
    BSTR string = static_cast<BSTR>(const_cast<void*>(text));
    const char* bytes = static_cast<const char*>(text);
    into.assign(bytes, strnlen(bytes, SysStringByteLen(string)));
}

void freeTagText(void* text) { SysFreeString(static_cast<BSTR>(text)); }

}  // namespace tool
