// The first IFD's strip entries, as GetTag reports them (or the tool's own
// reader, for big-endian and BigTIFF files), and what they say about the
// StripByteCounts repair: whether it applies, and why it refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tiff/file_layout.h"
#include "listing/listing_model.h"

namespace tool {

// One strip entry and where it lies in the file.
struct StripEntry {
    Entry entry;
    std::int32_t index = 0;  // within the first IFD, from 1
};

struct StripEntries {
    Layout layout;                // the file's byte order and offset width
    std::uint64_t ifdOffset = 0;  // the header's first IFD offset when there is no IFD
    bool hasFirstIfd = false;
    std::size_t entryCount = 0;
    // The last entry of each tag, as the repair judges them.
    std::optional<StripEntry> offsets;
    std::optional<StripEntry> byteCounts;
};

StripEntries findStripEntries(const Listing& firstIfd);

// Why the repair does not apply to a file of `fileLength` bytes, so that
// it is skipped rather than failed: no first IFD or no entries in it (said
// as what was found: an offset of 0, an IFD past the end of the file or
// cut inside its count, a count of 0), no StripOffsets, strips stored as
// arrays (count other than 1), or strip entries of a type other than SHORT
// or LONG. Empty when the repair applies or when there is no
// StripByteCounts to repair.
std::string whyRepairDoesNotApply(const StripEntries& strips, std::uint64_t fileLength);

// The value of a single strip entry as the repair reads it: a LONG's whole
// field, a SHORT's low 16 bits, a LONG8's (BigTIFF) whole field.
std::uint64_t stripValue(const Entry& entry);

// Where an entry (`index` from 1) of the first IFD starts, without wrapping.
std::uint64_t entryStart(const StripEntries& strips, std::int32_t index);

}  // namespace tool
