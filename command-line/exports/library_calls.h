// How the tool calls the library: the argument every export ignores, and a
// tag record that owns the text GetTag hands over.
#pragma once

#include <cstdint>

#include "platform/tag_text.h"
#include "taglens.h"
#include "listing/listing_model.h"

namespace tool {

// The first argument of every export, accepted and ignored.
constexpr std::int32_t kReserved = 0;

// Closes the file OpenTIFF opened (the library holds one for the process)
// however the reading ends. A failed close of a file opened for reading
// changes nothing that was read.
struct CloseOnExit {
    ~CloseOnExit() { CloseTIFF(kReserved); }
};

// A TiffTagInfo whose text, which the caller owns and GetTag replaces, is
// freed with the record.
struct TagRecord : TiffTagInfo {
    TagRecord() : TiffTagInfo{} {}
    ~TagRecord() { freeTagText(text); }
    TagRecord(const TagRecord&) = delete;
    TagRecord& operator=(const TagRecord&) = delete;
};

// The header as GetHeader reports it.
Header headerOf(const TiffHeaderInfo& info);

// Fills `entry` from the record GetTag filled, reusing the room its text
// already has.
void copyEntry(const TiffTagInfo& info, Entry& entry);

}  // namespace tool
