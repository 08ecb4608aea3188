// Paths that name no file on disk: the console, a serial port, the null
// device, a named pipe, a directory. Each is refused at once; a read from any of the first
// three could wait forever for someone else to act.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "taglens.h"
#include "temp_file.h"

namespace {

// How long a refusal may take before the test calls it a hang.
constexpr std::chrono::seconds kPatience{10};

struct Attempt {
    bool finished;
    std::int32_t result;
};

// Runs `call` on a thread of its own, so that a call that blocks fails the
// test instead of stopping the suite. A thread that finished is joined
// before the next starts: under Wine on a loaded machine, a new thread
// started while a detached one was still ending hung now and then (a
// third of the runs at a load of twice the cores), which read as the
// export blocking; joined, none did in 70 runs.
Attempt withinPatience(std::function<std::int32_t()> call) {
    auto task = std::make_shared<std::packaged_task<std::int32_t()>>(std::move(call));
    std::future<std::int32_t> result = task->get_future();
    std::thread worker([task] { (*task)(); });
    if (result.wait_for(kPatience) != std::future_status::ready) {
        worker.detach();
        return {false, 0};
    }
    worker.join();
    return {true, result.get()};
}

// Each export that opens a path, on the path `pathFor` gives for it;
// `afterEach` runs after each call.
void expectEveryOpenRefuses(const std::function<std::string()>& pathFor,
                            const std::function<void()>& afterEach = [] {}) {
    std::int32_t width = -1, height = -1, xResolution = -1, yResolution = -1;
    struct Call {
        const char* name;
        std::function<std::int32_t(const char*)> run;
    };
    const Call calls[] = {
        {"OpenTIFF", [](const char* path) { return OpenTIFF(0, path); }},
        {"GetTIFFWidth_Height_And_Resolution",
         [&](const char* path) {
             return GetTIFFWidth_Height_And_Resolution(0, path, 1, &width, &height, &xResolution, &yResolution);
         }},
        {"FixStripByteCounts", [](const char* path) { return FixStripByteCounts(0, path, 1000); }},
    };
    for (const Call& call : calls) {
        const std::string path = pathFor();
        Attempt attempt = withinPatience([&] { return call.run(path.c_str()); });
        ASSERT_TRUE(attempt.finished) << call.name << "(\"" << path << "\") blocked";
        EXPECT_EQ(attempt.result, ResultFailed) << call.name << "(\"" << path << "\")";
        afterEach();
    }
    EXPECT_EQ(width, -1);
    EXPECT_EQ(GetIFDCount(0), 0);
}

void expectEveryOpenRefuses(const std::string& path) {
    expectEveryOpenRefuses([&] { return path; });
}

TEST(Devices, ConsoleSerialPortAndNullDeviceAreRefused) {
    for (const char* device : {"CON", "NUL", "CONIN$", "\\\\.\\NUL", "COM1"}) expectEveryOpenRefuses(device);
}

// A folder of its own: under Wine, a directory that the library is opening
// held up the other programs writing their files in the shared temporary
// folder.
TEST(Devices, DirectoryIsRefused) {
    tifftest::TempDir folder("directory");
    expectEveryOpenRefuses(folder.path());
}

// A named pipe with one instance whose server never writes: a reader would
// wait for ever. Its instance listens from the start; once a client has
// connected, it stays taken until the server disconnects.
class PipeServer {
public:
    explicit PipeServer(const std::string& name)
        : name_(name),
          handle_(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                   1, 4096, 4096, 0, nullptr)) {}
    ~PipeServer() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    const std::string& name() const { return name_; }
    bool listening() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Whether a client could connect now; true means none has so far.
    bool free() const {
        HANDLE client = CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (client == INVALID_HANDLE_VALUE) return false;
        CloseHandle(client);
        return true;
    }

private:
    std::string name_;
    HANDLE handle_;
};

std::string pipeName(int serial) {
    return "\\\\.\\pipe\\taglens-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial);
}

TEST(Devices, PipeServerProbeWorks) {
    PipeServer server(pipeName(0));
    ASSERT_TRUE(server.listening()) << "CreateNamedPipeA failed, error " << GetLastError();
    EXPECT_TRUE(server.free());
    EXPECT_FALSE(server.free()) << "a client has connected";
}

TEST(Devices, NamedPipeIsRefused) {
    std::vector<std::unique_ptr<PipeServer>> servers;
    expectEveryOpenRefuses(
        [&] {
            servers.push_back(std::make_unique<PipeServer>(pipeName(static_cast<int>(servers.size()) + 1)));
            EXPECT_TRUE(servers.back()->listening()) << "CreateNamedPipeA failed, error " << GetLastError();
            return servers.back()->name();
        },
        [&] { EXPECT_FALSE(servers.back()->free()) << "the export never reached the pipe"; });
}

}  // namespace
