// The command line of a program started on Windows. CreateProcessW takes
// one string, and the started program's C run time splits it back into
// arguments; the quoting here makes it split into exactly the arguments
// given, whatever spaces, quotes and backslashes they hold.
#pragma once

#include <string>
#include <vector>

namespace tool {

// One argument as the C run time's parser (and CommandLineToArgvW) reads
// it back: as it is when it needs no quotes, else quoted, with the
// backslashes before a quote, and before the closing one, doubled.
std::wstring quotedArgument(const std::wstring& argument);

// The arguments, each quoted, with a space between them.
std::wstring quotedCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace tool
