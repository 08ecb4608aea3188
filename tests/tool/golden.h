// Golden files: the tool's expected output, kept in tests/tool/golden/.
// With TAGLENS_UPDATE_GOLDEN=1 in the environment the checks write the
// output they got instead; review the diff before committing it.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

// The committed samples the golden files cover, as paths from the source tree.
const std::vector<std::string>& sampleFiles();

// The output equals golden/NAME, byte for byte.
void expectGoldenText(const std::string& output, const std::string& name);

// The output parses as JSON and equals the parsed golden/NAME as a value.
void expectGoldenJson(const std::string& output, const std::string& name);

}  // namespace tooltest
