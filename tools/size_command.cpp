// `taglens size`: width, height and both resolutions of each file, one
// library call per file, so that thousands of files go quickly.
#include <nlohmann/json.hpp>

#include "commands.h"
#include "console.h"
#include "json_output.h"
#include "size_reading.h"
#include "text_output.h"

namespace tool {

int runSize(const SizeOptions& options) {
    Console console(options.files.size());
    nlohmann::ordered_json document = nlohmann::ordered_json::array();
    bool anyFailed = false;
    for (const std::string& path : options.files) {
        SizeResult result = readSize(path, options.ifdLimit);
        if (!result.ok()) {
            anyFailed = true;
            console.error(path, result.error);
            if (options.json) document.push_back(errorJson(path, result.error));
        } else if (options.json) {
            document.push_back(sizeJson(path, result.size));
        } else {
            console.out(sizeText(path, result.size));
        }
        console.fileDone();
    }
    if (options.json) console.out(jsonText(document));
    return anyFailed ? kExitFileFailed : kExitSuccess;
}

}  // namespace tool
