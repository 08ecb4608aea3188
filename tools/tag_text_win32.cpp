// The Windows text contract: `text` is NULL or a BSTR, freed with
// SysFreeString. The library puts 8-bit text where the BSTR's 16-bit
// characters go, so its bytes are read as they are, up to their NUL and
// within the string's byte length.
#include <windows.h>
#include <oleauto.h>

#include <cstring>

#include "tag_text.h"

namespace tool {

void copyTagText(const TiffTagInfo& info, std::string& text) {
    if (info.text == nullptr) {
        text.clear();
        return;
    }
    BSTR string = reinterpret_cast<BSTR>(info.text);
    const char* bytes = reinterpret_cast<const char*>(string);
    text.assign(bytes, strnlen(bytes, SysStringByteLen(string)));
}

void freeTagText(TiffTagInfo& info) {
    SysFreeString(reinterpret_cast<BSTR>(info.text));
    info.text = nullptr;
}

}  // namespace tool
