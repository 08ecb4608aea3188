// The state one check carries through its parts: the file's bytes, the
// report it fills, and the budgets that bound its work on any file.
#pragma once

#include <bitset>
#include <string>

#include "tiff/byte_source.h"
#include "check/check_report.h"
#include "listing/listing_model.h"
#include "tiff/message_numbers.h"
#include "tiff/raw_entries.h"

namespace tool {

// The bounds of one check, whatever the file claims. A file that reaches
// one gets a check-limit finding and is checked no further in that respect.
struct CheckBudget {
    std::size_t ifds = kMostIfdsPerFile;  // main chain and sub-IFDs together
    std::size_t entries = kDefaultMaxEntries;  // raw entries read (--max-entries)
    std::size_t dataRegions = 1u << 20;  // strips and tiles
    std::size_t valueBytes = 16u << 20;  // value bytes read (arrays, text)
};

// The codes a check reports and counts (--select, --ignore); the others
// it passes over as if the file had none of them.
struct CodeSelection {
    std::bitset<kCheckCodeCount> reported = std::bitset<kCheckCodeCount>().set();
    bool has(CheckCode code) const { return reported.test(static_cast<std::size_t>(code)); }
};

// Where a finding lies and what it says.
struct Described {
    Where where;
    std::string message;
};

class CheckContext {
public:
    CheckContext(ByteSource& source, CheckReport& report, CheckBudget budget = {}, CodeSelection selection = {})
        : source_(source), report_(report), bounds_(budget), budget_(budget), selection_(selection) {}

    ByteSource& source() { return source_; }
    CheckReport& report() { return report_; }
    std::uint64_t fileLength() const { return length_; }
    CheckBudget& budget() { return budget_; }    // what is left
    const CheckBudget& bounds() const { return bounds_; }  // what there was

    // Counts a finding of `code` and, while that code has listed fewer than
    // kListedPerCode, lists it as `describe()` says (a Described), so that a
    // hostile file's millionth finding costs a count, not a message. A code
    // not selected is neither counted nor listed.
    // Returns the listed finding to amend, or null.
    template <typename Describe>
    Finding* add(CheckCode code, Describe&& describe) {
        if (!countFinding(code)) return nullptr;
        Described described = describe();
        return &report_.findings.emplace_back(
            Finding{code, std::move(described.where), std::move(described.message), false});
    }
    // A check-limit finding, once per kind of limit.
    void limitReached(const std::string& what);
    bool readFailed() const { return readFailed_; }
    void noteReadFailed() { readFailed_ = true; }

    // An entry's value, at most `limit` bytes, within the value budget.
    // Empty and incomplete when the budget is spent.
    ValueBytes readValue(const RawEntry& entry, std::size_t limit);

private:
    // Counts it; true when it is to be listed.
    bool countFinding(CheckCode code);

    ByteSource& source_;
    CheckReport& report_;
    const CheckBudget bounds_;
    CheckBudget budget_;
    const CodeSelection selection_;
    std::uint64_t length_ = source_.length();
    bool readFailed_ = false;
    std::vector<std::string> limits_;
};

}  // namespace tool
