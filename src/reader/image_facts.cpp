// The image facts captured from six baseline tags.
#include "reader/image_facts.h"

#include "reader/tiff_format.h"

namespace taglens {

namespace {

// A LONG value fills the field; any other type's is read from its low 16
// bits, where a SHORT value sits.
std::uint32_t numberInField(const CurrentEntry& entry) {
    return entry.type == kTypeLong ? entry.value : entry.value & 0xFFFF;
}

// A resolution is a RATIONAL's numerator; a single SHORT or LONG value is
// taken as it stands. Any other form leaves the earlier value.
void captureResolution(const CurrentEntry& entry, std::uint32_t numerator, std::uint32_t& field) {
    if (entry.type == kTypeRational) {
        field = numerator;
    } else if (entry.count == 1 && (entry.type == kTypeShort || entry.type == kTypeLong)) {
        field = numberInField(entry);
    }
}

}  // namespace

void captureFact(const CurrentEntry& entry, std::uint32_t numerator) {
    ImageFacts& facts = libraryState.imageFacts;
    switch (entry.tag) {
        // Width and height take the whole field, even for a SHORT entry.
        case kTagImageWidth: facts.width = entry.value; break;
        case kTagImageLength: facts.height = entry.value; break;
        case kTagStripOffsets: facts.stripOffset = numberInField(entry); break;
        case kTagStripByteCounts: facts.stripByteCount = numberInField(entry); break;
        case kTagXResolution: captureResolution(entry, numerator, facts.xResolution); break;
        case kTagYResolution: captureResolution(entry, numerator, facts.yResolution); break;
        default: break;
    }
}

}  // namespace taglens
