// The findings `taglens check` can report: each a stable code, a severity
// that never changes with the file, and what it means. The table of codes
// in docs/tool.md is this table.
#pragma once

#include <cstdint>
#include <string_view>

namespace tool {

enum class Severity : std::uint8_t {
    kError,    // a reader may fail, loop, or read the wrong bytes
    kWarning,  // outside TIFF 6.0, but readers cope
};

enum class CheckCode : std::uint8_t {
    // The header.
    kFirstIfdZero,
    kFirstIfdInHeader,
    // The IFD chain (and every sub-IFD).
    kIfdPastEnd,
    kIfdCut,
    kIfdOddOffset,
    kIfdEmpty,
    kIfdLoop,
    kIfdOverlap,
    // Entries.
    kTagsNotAscending,
    kTagRepeated,
    kTypeUnknown,
    kCountZero,
    kCountTooLarge,
    kValuePastEnd,
    kValueOddOffset,
    kValueOverlap,
    kAsciiNoNul,
    kAsciiInnerNul,
    kDateTimeFormat,
    // Image data and the fields that describe it.
    kRequiredMissing,
    kResolutionMissing,
    kFieldType,
    kFieldTypeUnusual,
    kFieldCount,
    kFieldZero,
    kValueUndefined,
    kPhotometricMismatch,
    kTileSize,
    kDataCountsDiffer,
    kDataCountGeometry,
    kDataOffsetZero,
    kDataEmpty,
    kDataPastEnd,
    kDataRunsPastEnd,
    kDataOverlap,
    kDataShared,
    // Sub-IFD pointers.
    kSubIfdPointerZero,
    kSubIfdPointerType,
    kSubIfdLoop,
    // The check itself.
    kCheckLimit,
};
constexpr std::size_t kCheckCodeCount = static_cast<std::size_t>(CheckCode::kCheckLimit) + 1;

struct CodeInfo {
    CheckCode code;
    std::string_view name;  // the stable code, e.g. "ifd-loop"
    Severity severity;
    std::string_view meaning;
    std::string_view tiffSays;  // what TIFF 6.0 (or the note that defines it) says
};

const CodeInfo& codeInfo(CheckCode code);
std::string_view severityName(Severity severity);  // "error", "warning"

}  // namespace tool
