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

// Reads the entry at the position as readEntry(Skip) does and returns 1;
// or, when it lies past the end of the file, where entries read as all
// zeros, passes it and the run of such entries that follow it `stride`
// bytes apart, up to `count` entries in all, without a read for each, and
// returns how many it passed. The position, the count of missing bytes and
// CurrentEntry end as readEntry(Skip) on each entry would leave them.
// Entries read one after another lie kEntrySize apart while they are
// there, and kEntrySize - kTagAndTypeSize apart past the end: reading one
// there moves the position only by the skip past its count and value.
std::uint32_t readEntries(std::uint32_t count, std::uint32_t stride);

}  // namespace taglens
