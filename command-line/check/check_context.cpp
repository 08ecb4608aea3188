// Findings and budgets of one check.
#include "check/check_context.h"

#include <algorithm>

namespace tool {

// Keeps the tallies and budgets of one check: counts include findings past the listed ones, and a
// read outside an entry's field is charged to a budget that, once spent, gives empty values.
std::size_t CheckReport::count(Severity severity) const {
    std::size_t total = 0;
    for (std::size_t code = 0; code < kCheckCodeCount; ++code)
        if (codeInfo(static_cast<CheckCode>(code)).severity == severity) total += counts[code];
    return total;
}

std::size_t CheckReport::notListed(CheckCode code) const {
    std::size_t all = counts[static_cast<std::size_t>(code)];
    return all > kListedPerCode ? all - kListedPerCode : 0;
}

bool CheckContext::countFinding(CheckCode code) {
    if (!selection_.has(code)) return false;
    // Counts first, then compares: the 20th finding is listed, the 21st only counted.
    return ++report_.counts[static_cast<std::size_t>(code)] <= kListedPerCode;
}

void CheckContext::limitReached(const std::string& what) {
    // The text itself is the key, so one limit must be worded alike each time.
    if (std::find(limits_.begin(), limits_.end(), what) != limits_.end()) return;
    limits_.push_back(what);
    add(CheckCode::kCheckLimit, [&] { return Described{{}, what}; });
}

ValueBytes CheckContext::readValue(const RawEntry& entry, std::size_t limit) {
    ValueSpan span = valueSpan(entry);
    if (!span.inField) {
        if (budget_.valueBytes == 0) {
            limitReached("more value bytes than a check reads (" + grouped(bounds_.valueBytes) + ")");
            return {};
        }
        limit = std::min(limit, budget_.valueBytes);
    }
    ValueBytes value = readValueBytes(source_, entry, limit);
    if (value.readFailed) noteReadFailed();
    // Charges the bytes that arrived, not those asked for; the min keeps the unsigned budget from
    // wrapping.
    if (!span.inField) budget_.valueBytes -= std::min(budget_.valueBytes, value.bytes.size());
    return value;
}

}  // namespace tool
