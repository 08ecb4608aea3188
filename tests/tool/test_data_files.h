// Every file of the test data, for tests that must hold on all of them: the
// project's samples, the shared real-world samples, the kept fuzz corpus and
// the hostile files. A folder that is missing or empty fails the test that
// asked for it, naming the folder: such a test never passes without its inputs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_contents.h"
#include "hostile_files.h"
#include "tiff_builder.h"

namespace tooltest {

struct TestDataFile {
    std::string name;  // the path, or class/name for a hostile file
    tifftest::Bytes bytes;
};

using tifftest::fileBytes;

// The regular files of `folder` but its notes (*.md), sorted by name.
inline std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error))
        if (item.is_regular_file() && item.path().extension() != ".md") files.push_back(item.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The folders every such test reads.
inline std::vector<std::string> testDataFolders() {
    return {TAGLENS_SOURCE_DIR "/samples", TAGLENS_SAMPLES_DIR,
            TAGLENS_SOURCE_DIR "/fuzz/corpus"};
}

// All of them, read into memory, with the hostile files after them.
inline std::vector<TestDataFile> allTestData() {
    std::vector<TestDataFile> files;
    for (const std::string& folder : testDataFolders()) {
        std::vector<std::string> names = filesIn(folder);
        EXPECT_FALSE(names.empty()) << "no test data in " << folder;
        for (const std::string& name : names) files.push_back({name, fileBytes(name)});
    }
    for (tifftest::HostileFile& hostile : tifftest::hostileFiles())
        files.push_back({"hostile " + hostile.failureClass + "/" + hostile.name, std::move(hostile.bytes)});
    return files;
}

}  // namespace tooltest
