// The text contract on Windows: the caller's BSTR. The library hands over
// 8-bit text through SysReAllocString, so the string holds the text's raw
// bytes, then a NUL.
#include <cstring>

#include <windows.h>
#include <oleauto.h>

#include "caller_text.h"

namespace tifftest {

std::string textOf(const TiffTagInfo& info) {
    if (info.text == nullptr) return std::string();
    const char* bytes = reinterpret_cast<const char*>(info.text);
    return std::string(bytes, strnlen(bytes, SysStringByteLen(info.text)));
}

void freeText(TiffTagInfo& info) {
    SysFreeString(info.text);
    info.text = nullptr;
}

}  // namespace tifftest
