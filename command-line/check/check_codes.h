// The findings `taglens check` can report: each a stable code, a severity
// that never changes with the file, and what it means. The table of codes
// in docs/tool.md is this table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tool {

enum class Severity : std::uint8_t {
    kError,    // a reader may fail, loop, or read the wrong bytes
    kWarning,  // outside TIFF 6.0, but readers cope
};

enum class CheckCode : std::uint8_t {
    // The header.
    kNotTiff,
    kHeaderCut,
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
    kTagRepeatedBenign,
    kTypeUnknown,
    kCountZero,
    kCountTooLarge,
    kValuePastEnd,
    kValueOddOffset,
    kValueOverlap,
    kValueShared,
    kAsciiNoNul,
    kAsciiInnerNul,
    kAsciiPadded,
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
    kColorMapMismatch,
    kTileSize,
    kDataCountsDiffer,
    kDataCountGeometry,
    kDataOffsetZero,
    kDataEmpty,
    kDataPastEnd,
    kDataRunsPastEnd,
    kDataOverlap,
    kDataShared,
    kDataShort,
    kDataLong,
    // Sub-IFD pointers.
    kSubIfdPointerZero,
    kSubIfdPointerType,
    kSubIfdPointerIfdType,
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
// The code of that name ("ifd-loop"), if there is one.
std::optional<CheckCode> codeNamed(std::string_view name);
std::string_view severityName(Severity severity);  // "error", "warning"

}  // namespace tool
