// Worker processes on Windows. Each worker is this program's own executable
// (GetModuleFileNameW), started with CreateProcessW and a command line
// quoted so that the C run time splits it back into exactly the arguments
// given: no shell, no text of the user's in it unquoted. Its standard input
// and output are anonymous pipes; its standard error is the tool's.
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

#include "windows_text.h"
#include "worker_processes.h"

namespace tool {
namespace {

constexpr DWORD kReadBlock = 64 * 1024;

// One argument as the C run time's parser (and CommandLineToArgvW) reads
// it back: quoted when needed, backslashes doubled before a quote.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, L'\\');
    out.push_back(L'"');
    return out;
}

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

void closeHandle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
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
        HANDLE process = nullptr;
        HANDLE input = nullptr;   // the tool writes paths here
        HANDLE output = nullptr;  // and reads results here
        std::string pending;      // queued for input, not yet taken by the writer
        bool closing = false;     // no more input: the writer closes it
        bool inputGone = false;   // the worker no longer reads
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
            bool written = writeAll(worker.input, bytes);
            guard.lock();
            if (!written) {  // it has gone; its output tells the rest
                worker.inputGone = true;
                worker.pending.clear();
                break;
            }
        }
        worker.inputGone = true;
        closeHandle(worker.input);
    }

    void readLoop(std::size_t index, Worker& worker) {
        for (;;) {
            Received received;
            received.worker = index;
            received.bytes.resize(kReadBlock);
            DWORD got = 0;
            bool read = ReadFile(worker.output, received.bytes.data(), kReadBlock, &got, nullptr) && got > 0;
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
    std::string start(const std::wstring& program, std::wstring commandLine) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childInput = nullptr, toChild = nullptr, fromChild = nullptr, childOutput = nullptr;
        if (!CreatePipe(&childInput, &toChild, &inheritable, 0))
            return "cannot start a worker process: " + errorReason(GetLastError());
        if (!CreatePipe(&fromChild, &childOutput, &inheritable, 0)) {
            std::string why = errorReason(GetLastError());
            closeHandle(childInput);
            closeHandle(toChild);
            return "cannot start a worker process: " + why;
        }
        // Only the child's ends are inherited, and only by this child: the
        // tool's ends, and every other worker's, are not inheritable.
        SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);
        HANDLE childError = nullptr;
        DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &childError, 0,
                        TRUE, DUPLICATE_SAME_ACCESS);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = childError;
        PROCESS_INFORMATION process{};
        BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
        DWORD error = GetLastError();
        closeHandle(childInput);
        closeHandle(childOutput);
        closeHandle(childError);
        if (!started) {
            closeHandle(toChild);
            closeHandle(fromChild);
            return "cannot start a worker process: " + errorReason(error);
        }
        CloseHandle(process.hThread);

        Worker& worker = workers.emplace_back();
        worker.process = process.hProcess;
        worker.input = toChild;
        worker.output = fromChild;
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
        impl_->startError = "cannot start a worker process: " + errorReason(GetLastError());
        return;
    }
    std::wstring commandLine = quoted(L"taglens");
    for (const std::string& argument : arguments) commandLine += L" " + quoted(utf16(argument));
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
        WaitForSingleObject(worker.process, INFINITE);
        closeHandle(worker.process);
        closeHandle(worker.output);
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
