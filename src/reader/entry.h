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

// Entries past the end of the file read as all zeros, so such a run costs
// no read per entry. When the entry at the position lies past the end,
// passes it and those that follow it `stride` bytes apart, up to `count`
// entries in all, leaving the position, the count of missing bytes and
// CurrentEntry as readEntry(Skip) on each of them would; returns how many
// it passed (0 when the entry at the position is there, wholly or in part).
// Entries read one after another from a position past the end lie
// kEntrySize - kTagAndTypeSize apart: reading one moves the position only
// by the skip past its count and value.
std::uint32_t passEntriesPastTheEnd(std::uint32_t count, std::uint32_t stride);

}  // namespace taglens
