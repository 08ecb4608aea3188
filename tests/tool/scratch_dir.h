// A directory of its own for a test, removed with everything in it.
#pragma once

#include "temp_file.h"

namespace tooltest {

class ScratchDir : public tifftest::TempDir {
public:
    ScratchDir() : TempDir("tool-test") {}
};

}  // namespace tooltest
