// The tool's JSON output read back into a document, by code compiled with
// the build type's flags (tests/tool/CMakeLists.txt), not the test
// programs' quick ones: the tests read listings of tens of megabytes, which
// unoptimised code under the sanitizers takes a minute to parse.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tooltest {

// The document `text` holds, or a discarded value (is_discarded()) when it
// is not JSON.
nlohmann::json parseJson(const std::string& text);
// The same with the keys in the order they came.
nlohmann::ordered_json parseOrderedJson(const std::string& text);
// The document's outline: the arrays and objects that begin at depth
// `levels` or deeper (the document itself is at 0) are left out, with
// their keys, but the text is still checked whole. For listings of tens of megabytes whose top fields are what a
// test reads: most of their parse was building the entries it dropped.
nlohmann::json parseJsonOutline(const std::string& text, int levels);

}  // namespace tooltest
