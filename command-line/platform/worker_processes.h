// Worker processes: copies of this program, each fed a stream of bytes by
// the tool and sending a stream of bytes back. The library holds one file
// and one state per process, so a batch runs in parallel this way, never in
// threads. What the bytes mean is batch/worker_protocol.h's business; this
// is only processes and pipes. One file per platform implements it
// (posix/worker_processes.cpp, win32/worker_processes.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

class WorkerProcesses {
public:
    // Starts up to `count` copies of this program's own executable, each
    // with `arguments` after the program name (no shell in between).
    // count() says how many started; startError() why the rest did not.
    WorkerProcesses(const std::vector<std::string>& arguments, std::size_t count);
    // Ends every worker's input and waits for them all to exit.
    ~WorkerProcesses();
    WorkerProcesses(const WorkerProcesses&) = delete;
    WorkerProcesses& operator=(const WorkerProcesses&) = delete;

    std::size_t count() const;
    const std::string& startError() const;

    // Queues bytes for the worker's input; receive() writes them as the
    // worker takes them, so that neither side can stall the other. Bytes
    // for a worker that has ended are dropped.
    void send(std::size_t worker, std::string_view bytes);

    struct Received {
        std::size_t worker = 0;
        std::string bytes;   // what it wrote, possibly part of a message
        bool ended = false;  // its output closed: it exited or died
    };
    // Waits until some worker has written something or ended, or (on
    // POSIX) a signal came: then it returns no bytes. Only call it while
    // some worker that has not ended is expected to answer.
    Received receive();

    // Asks every worker to stop after the file it is on: its input ends
    // (what is queued is dropped) and, on POSIX, it gets SIGTERM; on
    // Windows the console has already sent it the Ctrl-C. Each then ends.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The worker's side of the channel: its standard input and output.
// Appends what has arrived to `into`; false at the end of the input.
bool readFromParent(std::string& into);
// False when the parent has gone.
bool writeToParent(std::string_view bytes);

}  // namespace tool
