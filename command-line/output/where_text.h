// Where a finding lies, as the check's lines and the map's page say it:
// "IFD 1 / EXIF, ExposureTime, offset 186, 8 bytes".
#pragma once

#include <string>

#include "check/check_report.h"

namespace tool {

// How the offset and length are written: as they are (the check's lines,
// which scripts read) or in groups of three digits (the map, for people).
enum class WhereDigits { kPlain, kGrouped };

// "header" or the IFD's path, then the tag by name (by number when it has
// none), the offset and the length where the finding has them.
std::string whereText(const Where& where, WhereDigits digits);

}  // namespace tool
