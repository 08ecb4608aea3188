// Standard input in binary mode, through the C run time that reads it.
#include "platform/win32/support/standard_input.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace tool {

void readStandardInputAsBytes() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace tool
