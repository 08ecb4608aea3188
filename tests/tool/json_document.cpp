// The parse of the tool's JSON for the tests, built optimised: see
// json_document.h.
#include "json_document.h"

#include <iterator>

namespace tooltest {
namespace {

// The text's characters through an iterator of this file's own type, so
// that the parser's code is instantiated here alone. Instantiated for a
// string's iterator, as the tests' own code also instantiates it
// unoptimised, the linker may keep either copy of each function, and then
// the parse runs the slow one.
struct TextIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at;
    reference operator*() const { return *at; }
    TextIterator& operator++() {
        ++at;
        return *this;
    }
    TextIterator operator++(int) { return {at++}; }
    bool operator==(const TextIterator& other) const { return at == other.at; }
    bool operator!=(const TextIterator& other) const { return at != other.at; }
};

TextIterator begin(const std::string& text) { return {text.data()}; }
TextIterator end(const std::string& text) { return {text.data() + text.size()}; }

}  // namespace

nlohmann::json parseJson(const std::string& text) {
    return nlohmann::json::parse(begin(text), end(text), nullptr, false);
}

nlohmann::json parseJsonOutline(const std::string& text, int levels) {
    using Event = nlohmann::json::parse_event_t;
    auto kept = [levels](int depth, Event event, const nlohmann::json&) {
        return depth < levels || (event != Event::object_start && event != Event::array_start);
    };
    return nlohmann::json::parse(begin(text), end(text), kept, false);
}

nlohmann::ordered_json parseOrderedJson(const std::string& text) {
    return nlohmann::ordered_json::parse(begin(text), end(text), nullptr, false);
}

}  // namespace tooltest
