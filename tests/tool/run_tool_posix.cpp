// Running the tool in a child process, with stdout and stderr read through
// pipes at the same time so that neither can fill up and stall the child.
#include "run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    std::string dir = workingDir.empty() ? sourceDir() : workingDir;

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        int input = open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY);
        dup2(input, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        std::vector<std::string> copies(args);
        std::vector<char*> argv;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);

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
