// Checking test bytes as `taglens check` checks a file: the exports read
// the bytes from a temporary file, the raw reading from memory.
#pragma once

#include "check/structure_check.h"
#include "temp_file.h"
#include "tiff_builder.h"

namespace tooltest {

inline tool::CheckReport checkBytes(const tifftest::Bytes& bytes, tool::CheckBudget budget = {}) {
    tifftest::TempFile file(bytes);
    tool::ExportView view = tool::readExportView(file.path(), false);
    tool::MemoryByteSource source(bytes);
    if (view.state == tool::ExportState::kNotTiff) return tool::checkNotTiff(source);
    return tool::checkStructure(source, view, budget);
}

}  // namespace tooltest
