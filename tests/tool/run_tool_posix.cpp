// Running the tool in a child process, with stdout and stderr read through
// pipes at the same time so that neither can fill up and stall the child.
#include "run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>


namespace tooltest {
namespace {

// A pipe's worth at a time: listings run to tens of megabytes.
constexpr std::size_t kReadBytes = 64 * 1024;

void readAvailable(int fd, std::string& into, bool& open) {
    static thread_local std::string block(kReadBytes, '\0');
    ssize_t got = read(fd, block.data(), block.size());
    if (got > 0)
        into.append(block.data(), static_cast<std::size_t>(got));
    else
        open = false;
}

}  // namespace

std::string sourceDir() { return TAGLENS_SOURCE_DIR; }

std::string nonRegularFile(const std::string& dir) {
    std::string fifo = dir + "/fifo";
    mkfifo(fifo.c_str(), 0600);
    return fifo;
}

ToolRun runCommand(const std::vector<std::string>& args, const std::string& workingDir,
                   const std::string& stdinPath) {
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::string dir = workingDir.empty() ? sourceDir() : workingDir;

    // posix_spawn rather than fork: a fork copies the page tables of a test
    // that holds tens of megabytes of output (and, under the sanitizers,
    // their shadow), and then faults on every page it writes again.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<std::string> copies(args);
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (failed != 0) {
        // As a shell says of a command it cannot start.
        close(outPipe[0]);
        close(errPipe[0]);
        ToolRun run;
        run.exitStatus = 127;
        run.err = run.rawErr = args[0] + ": " + std::strerror(failed) + "\n";
        return run;
    }

    ToolRun run;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0}, {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[0].revents) readAvailable(outPipe[0], run.out, outOpen);
        if (fds[1].revents) readAvailable(errPipe[0], run.err, errOpen);
    }
    close(outPipe[0]);
    close(errPipe[0]);

    int status = 0;
    waitpid(child, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.rawOut = run.out;
    run.rawErr = run.err;
    return run;
}

}  // namespace tooltest
