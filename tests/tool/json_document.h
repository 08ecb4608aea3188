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

}  // namespace tooltest
