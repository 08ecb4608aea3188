#include <gtest/gtest.h>
#include <iostream>
#include <chrono>
#include "check_fixture.h"
#include "test_data_files.h"
TEST(Smoke, Runs) {
    for (const tooltest::TestDataFile& file : tooltest::allTestData()) {
        tifftest::TempFile f(file.bytes);
        tool::ExportView view = tool::readExportView(f.path());
        if (view.state != tool::ExportState::kRead) { std::cout << file.name << ": " << view.error << "\n"; continue; }
        auto t0 = std::chrono::steady_clock::now();
        tool::CheckReport report = tooltest::checkBytes(file.bytes);
        auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > 20) std::cout << "SLOW " << ms << " ms\n";
        std::cout << file.name << ": " << report.count(tool::Severity::kError) << " errors " << report.count(tool::Severity::kWarning) << " warnings\n";
        for (const auto& f : report.findings) std::cout << "   " << tool::codeInfo(f.code).name << " [" << f.where.ifd << "] " << f.message << (f.fixable ? " FIXABLE" : "") << "\n";
    }
}
