// The sizes by which a listing's budget counts an entry.
#include "listing/listing_model.h"

#include <algorithm>

#include "tiff/tiff_names.h"

namespace tool {
namespace {

// Escaped as \u00xx in JSON, the widest of the outputs.
constexpr std::uint64_t kWidestEscape = 6;
// An entry's row or object without its text and values: names, numbers,
// keys and indentation.
constexpr std::uint64_t kEntryFrame = 512;
// A number among the values, with its separator and indentation.
constexpr std::uint64_t kNumberBytes = 48;
// A line of the library's text after the first: text continues it under
// the value column, JSON indents it as an element.
constexpr std::uint64_t kLineBytes = 128;

std::uint64_t valueBytes(const EntryValues& values) {
    std::uint64_t bytes = values.blobHead.size();
    for (const std::string& text : values.strings) bytes += text.size();
    return bytes;
}

std::uint64_t valueNumbers(const EntryValues& values) {
    return values.integers.size() + 2 * values.rationals.size() + values.reals.size() + values.strings.size();
}

}  // namespace

std::uint64_t heldBytes(const Entry& entry) { return sizeof(Entry) + entry.text.size(); }

std::uint64_t mostOutputBytes(const Entry& entry) {
    return kEntryFrame + kWidestEscape * (entry.text.size() + valueBytes(entry.values)) +
           kLineBytes * static_cast<std::uint64_t>(std::count(entry.text.begin(), entry.text.end(), '\r')) +
           numberOutputBytes(entry);
}

std::uint64_t numberOutputBytes(const Entry& entry) {
    std::uint64_t bytes = kNumberBytes * valueNumbers(entry.values);
    // A named value's meaning goes beside it, in JSON and CSV one for each.
    if (entry.values.kind != EntryValues::Kind::kIntegers || entry.values.integers.empty()) return bytes;
    const std::uint64_t meaning = mostMeaningBytes(entry.tag);
    if (meaning > 0) bytes += (kNumberBytes + meaning) * entry.values.integers.size();
    return bytes;
}

}  // namespace tool
