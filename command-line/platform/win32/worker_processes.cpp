// Worker processes on Windows. Each worker is this program's own executable
// (GetModuleFileNameW), started with CreateProcessW and a command line
// quoted so that the C run time splits it back into exactly the arguments
// given (command_line_quoting.h): no shell, no text of the user's in it
// unquoted. Its standard input and output are anonymous pipes; its
// standard error is the tool's.
//
// Anonymous pipes have no non-blocking mode, so each worker has two
// threads that do nothing but move bytes: one writes what send() queued,
// one reads what the worker answers and hands it to receive(). Neither
// side can stall the other, as with the POSIX poll loop. The library is
// only ever called on the main thread (and only in the workers).
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/win32/support/command_line_quoting.h"
#include "platform/win32/support/windows_text.h"
#include "platform/worker_processes.h"

namespace tool {
namespace {

constexpr DWORD kReadBlock = 64 * 1024;

std::wstring ownExecutable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A handle, closed when this goes or is reset.
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return handle_; }
    // Where a call that makes a handle puts it; closes the one held before.
    HANDLE* receive() {
        reset();
        return &handle_;
    }
    void reset() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

std::string startFailure(DWORD error) { return "cannot start a worker process: " + errorReason(error); }

// The tool's ends of a worker's pipes, and its process.
struct StartedProcess {
    OwnedHandle process;
    OwnedHandle input;   // the tool writes paths here
    OwnedHandle output;  // and reads results here
};

// Starts the program with its standard input and output on new pipes and
// its standard error the tool's; on failure returns why, and every handle
// made on the way is closed again. The child's ends of the pipes are
// closed here once it has its own, so that its output ends when it exits.
std::string startProcess(const std::wstring& program, std::wstring commandLine, StartedProcess& started) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle childInput, childOutput, childError;
    if (!CreatePipe(childInput.receive(), started.input.receive(), &inheritable, 0) ||
        !CreatePipe(started.output.receive(), childOutput.receive(), &inheritable, 0))
        return startFailure(GetLastError());
    // Only the child's ends are inherited, and only by this child: the
    // tool's ends, and every other worker's, are not inheritable.
    SetHandleInformation(started.input.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(started.output.get(), HANDLE_FLAG_INHERIT, 0);
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), childError.receive(),
                    0, TRUE, DUPLICATE_SAME_ACCESS);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.get();
    startup.hStdOutput = childOutput.get();
    startup.hStdError = childError.get();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return startFailure(GetLastError());
    CloseHandle(process.hThread);
    started.process = OwnedHandle(process.hProcess);
    return "";
}

bool writeAll(HANDLE to, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kReadBlock));
        if (!WriteFile(to, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

struct WorkerProcesses::Impl {
    struct Worker {
        StartedProcess started;
        std::string pending;     // queued for input, not yet taken by the writer
        bool closing = false;    // no more input: the writer closes it
        bool inputGone = false;  // the worker no longer reads
        std::condition_variable wake;  // for the writer
        std::thread writer, reader;
    };

    std::deque<Worker> workers;  // a deque: workers never move once started
    std::string startError;
    std::mutex lock;
    std::condition_variable arrivedSignal;
    std::deque<Received> arrived;

    void writeLoop(Worker& worker) {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            worker.wake.wait(guard, [&] { return !worker.pending.empty() || worker.closing; });
            if (worker.pending.empty()) break;  // closing, and all written
            std::string bytes;
            bytes.swap(worker.pending);
            guard.unlock();
            bool written = writeAll(worker.started.input.get(), bytes);
            guard.lock();
            if (!written) {  // it has gone; its output tells the rest
                worker.inputGone = true;
                worker.pending.clear();
                break;
            }
        }
        worker.inputGone = true;
        worker.started.input.reset();
    }

    void readLoop(std::size_t index, Worker& worker) {
        for (;;) {
            Received received;
            received.worker = index;
            received.bytes.resize(kReadBlock);
            DWORD got = 0;
            bool read =
                ReadFile(worker.started.output.get(), received.bytes.data(), kReadBlock, &got, nullptr) && got > 0;
            received.bytes.resize(read ? got : 0);
            received.ended = !read;
            {
                std::lock_guard<std::mutex> guard(lock);
                arrived.push_back(std::move(received));
            }
            arrivedSignal.notify_one();
            if (!read) return;
        }
    }

    // Starts one worker; on failure returns why and leaves no process.
    std::string start(const std::wstring& program, const std::wstring& commandLine) {
        StartedProcess started;
        std::string error = startProcess(program, commandLine, started);
        if (!error.empty()) return error;
        Worker& worker = workers.emplace_back();
        worker.started = std::move(started);
        std::size_t index = workers.size() - 1;
        worker.writer = std::thread([this, &worker] { writeLoop(worker); });
        worker.reader = std::thread([this, index, &worker] { readLoop(index, worker); });
        return "";
    }
};

WorkerProcesses::WorkerProcesses(const std::vector<std::string>& arguments, std::size_t count)
    : impl_(std::make_unique<Impl>()) {
    std::wstring program = ownExecutable();
    if (program.empty()) {
        impl_->startError = startFailure(GetLastError());
        return;
    }
    std::vector<std::wstring> commandLineArguments{L"taglens"};
    for (const std::string& argument : arguments) commandLineArguments.push_back(utf16(argument));
    const std::wstring commandLine = quotedCommandLine(commandLineArguments);
    for (std::size_t i = 0; i < count; ++i) {
        std::string error = impl_->start(program, commandLine);
        if (!error.empty()) {
            impl_->startError = error;
            break;
        }
    }
}

WorkerProcesses::~WorkerProcesses() {
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        for (Impl::Worker& worker : impl_->workers) {
            worker.closing = true;
            worker.pending.clear();
        }
    }
    for (Impl::Worker& worker : impl_->workers) {
        worker.wake.notify_one();
        worker.writer.join();
    }
    // With its input closed a worker finishes and exits, which ends its
    // output and so the reader.
    for (Impl::Worker& worker : impl_->workers) {
        worker.reader.join();
        WaitForSingleObject(worker.started.process.get(), INFINITE);
        worker.started = StartedProcess();
    }
}

void WorkerProcesses::stop() {
    std::lock_guard<std::mutex> guard(impl_->lock);
    for (Impl::Worker& worker : impl_->workers) {
        worker.closing = true;
        worker.pending.clear();
        worker.wake.notify_one();
    }
}

std::size_t WorkerProcesses::count() const { return impl_->workers.size(); }

const std::string& WorkerProcesses::startError() const { return impl_->startError; }

void WorkerProcesses::send(std::size_t index, std::string_view bytes) {
    Impl::Worker& worker = impl_->workers.at(index);
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (worker.inputGone || worker.closing) return;
        worker.pending.append(bytes);
    }
    worker.wake.notify_one();
}

WorkerProcesses::Received WorkerProcesses::receive() {
    std::unique_lock<std::mutex> guard(impl_->lock);
    impl_->arrivedSignal.wait(guard, [&] { return !impl_->arrived.empty(); });
    Received received = std::move(impl_->arrived.front());
    impl_->arrived.pop_front();
    if (received.ended) {
        // As on POSIX: nothing more goes to a worker whose output ended.
        Impl::Worker& worker = impl_->workers.at(received.worker);
        worker.closing = true;
        worker.pending.clear();
        worker.wake.notify_one();
    }
    return received;
}

bool readFromParent(std::string& into) {
    char block[kReadBlock];
    DWORD got = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), block, sizeof block, &got, nullptr) || got == 0) return false;
    into.append(block, got);
    return true;
}

bool writeToParent(std::string_view bytes) { return writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes); }

}  // namespace tool
