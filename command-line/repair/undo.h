// Putting a repair's old value back (`taglens fix --undo LOG`): from what
// the repair's JSON line recorded (repair/repair.h's FieldWrite), the old
// value goes back into a file that still holds the new one at that offset
// and still has the size and modification time the repair left; any other
// file is skipped with the reason. As safe as the repair: the settle time,
// the file held open from the look to the read back, its size and time
// read again before and after the write, and Ctrl-C before the write.
#pragma once

#include <string>

#include "repair/repair.h"

namespace tool {

// `settings.placeStructures` is not used: an undo judges nothing but the
// field and the file's size and time.
FixReport undoRepair(const std::string& path, const FieldWrite& repair, const FixSettings& settings,
                     const RepairStepHook& hook = {});

}  // namespace tool
