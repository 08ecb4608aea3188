// Running the tool on Windows: CreateProcessW with stdout and stderr on
// pipes, read at the same time (stderr on a thread of its own) so that
// neither can fill up and stall the child. Arguments are quoted as the C
// run time's command-line parser reads them back (the tool's own quoting,
// which starts its workers), so the child gets exactly the strings given
// here; they are UTF-8, as the tool's own.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/win32/support/command_line_quoting.h"
#include "run_tool.h"

namespace tooltest {
namespace {

std::wstring utf16(const std::string& text) {
    if (text.empty()) return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// The pipes hold this much, and are read this much at a time: the tool
// writes listings of tens of megabytes, and under Wine each pass through a
// pipe goes by way of the server (with 4 KB at a time, a third of the
// tests' time under Wine).
constexpr DWORD kPipeBytes = 1 << 20;

std::string readAll(HANDLE pipe) {
    std::string into;
    std::string block(kPipeBytes, '\0');
    DWORD got = 0;
    while (ReadFile(pipe, block.data(), kPipeBytes, &got, nullptr) && got > 0) into.append(block.data(), got);
    return into;
}

// A line at a time, for outputs of tens of megabytes.
std::string withoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t crlf = text.find("\r\n", from);
        if (crlf == std::string::npos) {
            out.append(text, from, std::string::npos);
            break;
        }
        out.append(text, from, crlf - from).push_back('\n');
        from = crlf + 2;
    }
    return out;
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// The write end is inherited by the child, the read end stays here.
Pipe childOutputPipe() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Pipe pipe;
    if (!CreatePipe(&pipe.read, &pipe.write, &inherit, kPipeBytes)) throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

}  // namespace

// The source tree, or the copy of its test data that the test runs from
// (each Wine test reads a copy of its own: cmake/wine.cmake).
std::string sourceDir() {
    const char* copy = std::getenv("TAGLENS_SOURCE_DIR");
    return copy != nullptr ? copy : TAGLENS_SOURCE_DIR;
}

std::string nonRegularFile(const std::string&) { return "NUL"; }

ToolRun runCommand(const std::vector<std::string>& args, const std::string& workingDir,
                   const std::string& stdinPath) {
    std::vector<std::wstring> wideArgs;
    for (const std::string& arg : args) wideArgs.push_back(utf16(arg));
    std::wstring commandLine = tool::quotedCommandLine(wideArgs);
    std::wstring dir = utf16(workingDir.empty() ? sourceDir() : workingDir);

    Pipe out = childOutputPipe(), err = childOutputPipe();
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    std::wstring input = stdinPath.empty() ? L"NUL" : utf16(stdinPath);
    HANDLE stdinHandle = CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = stdinHandle;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                                  &startup, &process);
    // The child holds its own copies; the pipes end when it does.
    CloseHandle(out.write);
    CloseHandle(err.write);
    CloseHandle(stdinHandle);

    ToolRun run;
    if (started) {
        std::thread errReader([&] { run.rawErr = readAll(err.read); });
        run.rawOut = readAll(out.read);
        errReader.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        if (GetExitCodeProcess(process.hProcess, &exitCode)) run.exitStatus = static_cast<int>(exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        run.exitStatus = 127;
    }
    CloseHandle(out.read);
    CloseHandle(err.read);
    run.out = withoutCarriageReturns(run.rawOut);
    run.err = withoutCarriageReturns(run.rawErr);
    return run;
}

}  // namespace tooltest
