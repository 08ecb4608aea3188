// The hostile-file tables moved to the test-support library
// (tests/support/hostile_files.h); this name stays only for the tool's
// listing test, which still includes it by its old path.
#pragma once

#include "../tests/support/hostile_files.h"
