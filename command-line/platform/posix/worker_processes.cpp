// Worker processes on POSIX systems. Each worker is this program's own
// executable (/proc/self/exe), started with fork and exec and an argument
// vector, its standard input and output one end of a socket pair each.
// Sockets rather than pipes so that writing to a worker that died fails
// with EPIPE (MSG_NOSIGNAL) instead of killing the tool with SIGPIPE,
// while the tool's own stdout keeps the usual SIGPIPE behaviour. The
// tool's side is non-blocking and driven by poll, so a worker blocked on
// a long answer never stalls the paths queued for it, nor the reverse.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/worker_processes.h"

extern char** environ;

namespace tool {
namespace {

constexpr const char* kOwnExecutable = "/proc/self/exe";
constexpr std::size_t kReadBlock = 64 * 1024;

struct Worker {
    pid_t pid = -1;
    int input = -1;   // the tool writes paths here
    int output = -1;  // and reads results here
    std::string pending;  // queued for input, not yet written
};

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

std::string systemError(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Starts one worker without waiting for it to run exec: `started` is then
// the read end of a close-on-exec pipe, which closes unwritten once the
// worker's exec has succeeded and carries its errno when exec failed
// (finishStart reads it). A posix_spawn returns only once its child has
// run exec, and the woken tool then often waits for a core behind the
// worker it just started: one after another, eight workers took 15-25 ms
// to start, the time the tool needs to read thousands of small files.
std::string startWorker(Worker& worker, char* const* argv, int& started) {
    int toWorker[2], fromWorker[2], execFailed[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toWorker) != 0) return systemError("socketpair", errno);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fromWorker) != 0) {
        int error = errno;
        close(toWorker[0]);
        close(toWorker[1]);
        return systemError("socketpair", error);
    }
    if (pipe2(execFailed, O_CLOEXEC) != 0) {
        int error = errno;
        for (int fd : {toWorker[0], toWorker[1], fromWorker[0], fromWorker[1]}) close(fd);
        return systemError("pipe", error);
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The child: only calls that are safe between fork and exec. A
        // descriptor moved onto 0 or 1 loses close-on-exec; one that is
        // already there has it cleared.
        auto moveTo = [](int fd, int target) {
            return fd == target ? fcntl(fd, F_SETFD, 0) : dup2(fd, target);
        };
        if (moveTo(toWorker[1], STDIN_FILENO) >= 0 && moveTo(fromWorker[1], STDOUT_FILENO) >= 0)
            execve(kOwnExecutable, argv, environ);
        int error = errno;
        ssize_t ignored = write(execFailed[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    int error = errno;
    close(toWorker[1]);
    close(fromWorker[1]);
    close(execFailed[1]);
    if (pid < 0) {
        close(toWorker[0]);
        close(fromWorker[0]);
        close(execFailed[0]);
        return systemError("cannot start a worker process", error);
    }
    worker.pid = pid;
    worker.input = toWorker[0];
    worker.output = fromWorker[0];
    fcntl(worker.input, F_SETFL, fcntl(worker.input, F_GETFL) | O_NONBLOCK);
    started = execFailed[0];
    return "";
}

// Waits for a started worker's exec; on failure returns why, with the
// worker reaped and closed.
std::string finishStart(Worker& worker, int started) {
    int error = 0;
    ssize_t got;
    while ((got = read(started, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(started);
    if (got <= 0) return "";
    closeFd(worker.input);
    closeFd(worker.output);
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
    return systemError("cannot start a worker process", error);
}

}  // namespace

struct WorkerProcesses::Impl {
    std::vector<Worker> workers;
    std::string startError;

    // Writes what the worker can take now; the rest stays queued.
    void flush(Worker& worker) {
        while (!worker.pending.empty() && worker.input >= 0) {
            ssize_t written = ::send(worker.input, worker.pending.data(), worker.pending.size(), MSG_NOSIGNAL);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (written <= 0) {  // it has gone; its output tells the rest
                worker.pending.clear();
                closeFd(worker.input);
                return;
            }
            worker.pending.erase(0, static_cast<std::size_t>(written));
        }
    }
};

WorkerProcesses::WorkerProcesses(const std::vector<std::string>& arguments, std::size_t count)
    : impl_(std::make_unique<Impl>()) {
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    static char programName[] = "taglens";
    argv.push_back(programName);
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // All are started before any is waited for, so their starts overlap.
    std::vector<Worker> started;
    std::vector<int> startedPipes;
    started.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Worker worker;
        int startedPipe = -1;
        std::string error = startWorker(worker, argv.data(), startedPipe);
        if (!error.empty()) {
            impl_->startError = error;
            break;
        }
        started.push_back(std::move(worker));
        startedPipes.push_back(startedPipe);
    }
    impl_->workers.reserve(started.size());
    for (std::size_t i = 0; i < started.size(); ++i) {
        std::string error = finishStart(started[i], startedPipes[i]);
        if (error.empty()) {
            impl_->workers.push_back(std::move(started[i]));
        } else if (impl_->startError.empty()) {
            impl_->startError = error;
        }
    }
}

WorkerProcesses::~WorkerProcesses() {
    for (Worker& worker : impl_->workers) closeFd(worker.input);
    for (Worker& worker : impl_->workers) {
        closeFd(worker.output);
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

std::size_t WorkerProcesses::count() const { return impl_->workers.size(); }

const std::string& WorkerProcesses::startError() const { return impl_->startError; }

void WorkerProcesses::send(std::size_t index, std::string_view bytes) {
    Worker& worker = impl_->workers.at(index);
    if (worker.input < 0) return;
    worker.pending.append(bytes);
    impl_->flush(worker);
}

WorkerProcesses::Received WorkerProcesses::receive() {
    std::vector<Worker>& workers = impl_->workers;
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        for (Worker& worker : workers) {
            fds.push_back({worker.output, POLLIN, 0});
            fds.push_back({worker.pending.empty() ? -1 : worker.input, POLLOUT, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) return Received{};  // the batch looks for an interrupt
            throw std::runtime_error(systemError("poll", errno));
        }
        for (std::size_t i = 0; i < workers.size(); ++i)
            if (fds[2 * i + 1].revents) impl_->flush(workers[i]);
        for (std::size_t i = 0; i < workers.size(); ++i) {
            Worker& worker = workers[i];
            if (!fds[2 * i].revents) continue;
            Received received;
            received.worker = i;
            received.bytes.resize(kReadBlock);
            ssize_t got = read(worker.output, received.bytes.data(), kReadBlock);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                received.bytes.clear();
                received.ended = true;
                closeFd(worker.output);
                closeFd(worker.input);
                worker.pending.clear();
                return received;
            }
            received.bytes.resize(static_cast<std::size_t>(got));
            return received;
        }
    }
}

void WorkerProcesses::stop() {
    for (Worker& worker : impl_->workers) {
        worker.pending.clear();
        closeFd(worker.input);
        if (worker.output >= 0) kill(worker.pid, SIGTERM);
    }
}

bool readFromParent(std::string& into) {
    char block[kReadBlock];
    for (;;) {
        ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into.append(block, static_cast<std::size_t>(got));
        return true;
    }
}

bool writeToParent(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace tool
