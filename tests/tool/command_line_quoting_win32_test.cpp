// The command line a worker is started with on Windows: each argument
// quoted only when it needs it, backslashes doubled only before a quote,
// and the whole line split back by CommandLineToArgvW into exactly the
// arguments given.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/support/command_line_quoting.h"

namespace {

struct QuotingCase {
    const wchar_t* argument;
    const wchar_t* quoted;
};

const QuotingCase kCases[] = {
    {L"list", L"list"},
    {L"--ifds=4294967295", L"--ifds=4294967295"},
    {L"", LR"("")"},
    {L"two words", LR"("two words")"},
    {L"tab\there", L"\"tab\there\""},
    {L"new\nline", L"\"new\nline\""},
    {LR"(say "hi")", LR"("say \"hi\"")"},
    {LR"(C:\scans\a.tif)", LR"(C:\scans\a.tif)"},
    {LR"(C:\scans\)", LR"(C:\scans\)"},
    {LR"(C:\my scans\)", LR"("C:\my scans\\")"},
    {LR"(a\"b)", LR"("a\\\"b")"},
    {LR"(a\\"b)", LR"("a\\\\\"b")"},
    {LR"(a\\b c)", LR"("a\\b c")"},
    {L"Z\u00fcrich \u65e5\u672c", L"\"Z\u00fcrich \u65e5\u672c\""},
};

TEST(CommandLineQuoting, QuotesOnlyWhatNeedsIt) {
    for (const QuotingCase& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.argument)));
        EXPECT_EQ(tool::quotedArgument(c.argument), c.quoted);
    }
}

TEST(CommandLineQuoting, SplitsBackIntoTheArgumentsGiven) {
    std::vector<std::wstring> arguments{L"taglens"};
    for (const QuotingCase& c : kCases) arguments.push_back(c.argument);
    std::wstring line = tool::quotedCommandLine(arguments);

    int count = 0;
    LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    std::vector<std::wstring> back(split, split + count);
    LocalFree(split);
    EXPECT_EQ(back, arguments) << testing::PrintToString(line);
}

}  // namespace
