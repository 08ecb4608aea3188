// Decoding one 12-byte IFD entry into CurrentEntry, its value text and the
// image facts.
#pragma once

#include <cstdint>

namespace taglens {

enum class ValueText {
    Render,  // GetTag: the value becomes text in the TextBuffer
    Skip,    // the stand-alone exports return no text and leave it alone
};

// Decodes the entry at the current position into CurrentEntry, renders its
// value (when asked) and hands it to captureFact. Values that lie elsewhere
// are read there; the position afterwards is just past the entry.
void readEntry(ValueText text);

}  // namespace taglens
