// The names a listing shows for tag numbers, field type codes and the
// values of enumerated tags (Compression 5 is LZW). The numbers themselves
// are in tiff_fields.h; the standards each table follows are named at the
// top of tiff_names.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tiff/tiff_fields.h"

namespace tool {

// The tag's name in the numbering of the IFD it is in; empty for a tag the
// table does not know. In a GPS or Interoperability IFD a number that is
// not one of its own is looked up among TIFF's.
std::string_view tagName(std::uint32_t tag, tiff::TagSpace space = tiff::TagSpace::kTiff);

// The field type's name (BYTE, ASCII, ...), empty for an unknown code.
std::string_view typeName(std::uint32_t type);

// The tag and the type as a message names them: "Compression (259)", or
// "tag 65000" for a tag the table does not know; "SHORT", or "12803" for a
// type code TIFF does not define (the message says "type" itself).
std::string tagText(std::uint32_t tag, tiff::TagSpace space = tiff::TagSpace::kTiff);
std::string typeText(std::uint32_t type);

// Whether the standards name any value of the tag, so that its values are
// worth looking up with valueMeaning.
bool hasNamedValues(std::uint32_t tag, tiff::TagSpace space = tiff::TagSpace::kTiff);

// At least the bytes valueMeaning gives for any value of the tag in any
// numbering (the longest meaning of all): 0 for a tag none of whose values
// are named.
std::size_t mostMeaningBytes(std::uint32_t tag);

// What a value of the tag means as the standards name it: "LZW" for
// Compression 5; for a tag of bit flags (NewSubfileType, Flash) the named
// bits that are set, joined by ", ". Empty where no name applies.
std::string valueMeaning(std::uint32_t tag, std::int64_t value, tiff::TagSpace space = tiff::TagSpace::kTiff);

}  // namespace tool
