// `taglens check` on one file, from its name to its verdict: the exports
// read the header and count the chain, the file is read again for reading
// only, and the structure check does the rest. Nothing is ever written.
#pragma once

#include <string>

#include "check/check_context.h"
#include "check/check_report.h"
#include "exports/export_view.h"
#include "tiff/byte_source.h"

namespace tool {

enum class CheckVerdict {
    kWellFormed,  // no finding
    kWarnings,    // warnings, no error
    kErrors,      // at least one error
    // Ctrl-C or SIGTERM stopped the check before the end of the file: its
    // findings so far, and no verdict on the whole file
    kInterrupted,
    kNotTiff,     // no TIFF at all: one not-tiff error says why
    kNotChecked,  // a TIFF of a form the tool does not read (a BigTIFF header's offset size)
    kFailed,      // the file could not be opened or read
};

struct FileCheck {
    CheckVerdict verdict = CheckVerdict::kFailed;
    std::string reason;  // why it was not checked, is no TIFF, failed, or was interrupted
    CheckReport report;
};

// `budget` bounds the work, whatever the file claims (check/check_context.h).
// Only the codes of `selection` are reported and counted.
FileCheck checkFile(const std::string& path, const CheckBudget& budget = {}, const CodeSelection& selection = {});

// The check of a file's bytes in `source` once `view` was read of them and
// is read or no TIFF: what checkFile does after it opened the file.
FileCheck checkSource(ByteSource& source, const ExportView& view, const CheckBudget& budget = {},
                      const CodeSelection& selection = {});

}  // namespace tool
