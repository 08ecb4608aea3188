// `taglens list`: the header and every entry of every IFD of each file.
#include <nlohmann/json.hpp>

#include "commands.h"
#include "console.h"
#include "json_output.h"
#include "listing.h"
#include "text_output.h"

namespace tool {

int runList(const ListOptions& options) {
    Console console(options.files.size());
    nlohmann::ordered_json document = nlohmann::ordered_json::array();
    bool anyFailed = false;
    bool firstListing = true;
    for (const std::string& path : options.files) {
        ListingResult result = readListing(path);
        if (!result.ok()) {
            anyFailed = true;
            console.error(path, result.error);
            if (options.json) document.push_back(errorJson(path, result.error));
        } else if (options.json) {
            document.push_back(listingJson(path, result.listing));
        } else {
            console.out((firstListing ? "" : "\n") + listingText(path, result.listing));
            firstListing = false;
        }
        console.fileDone();
    }
    if (options.json) console.out(jsonText(document));
    return anyFailed ? kExitFileFailed : kExitSuccess;
}

}  // namespace tool
