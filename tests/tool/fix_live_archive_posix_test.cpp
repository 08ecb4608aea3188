// `taglens fix` over a store in use, on POSIX: no file is opened for
// writing unless the repair changes it (inotify's CLOSE_WRITE, and the
// files' times), and Ctrl-C or SIGTERM, sent to the whole process group
// as a terminal sends it, stops a batch cleanly with one process and with
// workers: every file changed on disk has its line, in input order, no
// temporary file is left, and the exit status is the signal's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "batch_files.h"
#include "file_age.h"
#include "file_contents.h"
#include "run_tool.h"
#include "scratch_dir.h"
#include "tiff_builder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tifftest::Bytes;
using tifftest::TiffBuilder;
using tooltest::lines;
using tooltest::writeFile;

// One strip at 38 with 100 bytes present: StripByteCounts `count`.
Bytes singleStrip(std::uint32_t count) {
    return TiffBuilder()
        .ifd()
        .longValue(tifftest::kStripOffsets, 38)
        .longValue(tifftest::kStripByteCounts, count)
        .trailer(Bytes(100, 0x55))
        .build();
}

struct Times {
    timespec modified, changed;
};
Times timesOf(const fs::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return {status.st_mtim, status.st_ctim};
}
bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A child in a process group of its own, stdout and stderr to files, with
// extra environment entries. Its paths are absolute.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment, const fs::path& out,
          const fs::path& err) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<std::string> copies(args);
        std::vector<char*> argv, envp;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env(environment);
        for (char** entry = environ; *entry; ++entry) env.push_back(*entry);
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0].c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    pid_t pid() const { return pid_; }
    void signalGroup(int number) const { kill(-pid_, number); }
    int wait() const {
        int status = 0;
        waitpid(pid_, &status, 0);
        return status;
    }

private:
    pid_t pid_ = -1;
};

// `count` settled files, each needing the repair unless every `healthyEvery`th, named
// in a list in that order.
struct Store {
    fs::path root, list;
    std::vector<fs::path> files;
    std::vector<Bytes> before;
};
Store makeStore(const fs::path& root, int count, int healthyEvery) {
    Store store{root, root / "list.txt", {}, {}};
    std::ofstream list(store.list);
    for (int i = 0; i < count; ++i) {
        fs::path path = root / "store" / ("f" + std::to_string(i) + ".tif");
        Bytes bytes = singleStrip(i % healthyEvery == 0 ? 100 : 900);
        writeFile(path, bytes);
        tooltest::makeSettled(path);
        store.files.push_back(path);
        store.before.push_back(bytes);
        list << path.string() << "\n";
    }
    return store;
}

// inotifywait over a tree, from when its watches are set until stop().
class CloseWriteWatch {
public:
    explicit CloseWriteWatch(const fs::path& tree, const fs::path& scratch) : out_(scratch / "closed-for-writing.txt") {
        const fs::path err = scratch / "inotify-err.txt";
        child_ = std::make_unique<Child>(
            std::vector<std::string>{"inotifywait", "-m", "-r", "-e", "close_write", "--format", "%w%f", tree.string()},
            std::vector<std::string>{}, out_, err);
        for (int i = 0; i < 500; ++i) {
            const std::string text = tifftest::fileText(err);
            if (text.find("Watches established") != std::string::npos) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "inotifywait did not start";
    }
    std::set<std::string> stop() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // events still on their way
        kill(child_->pid(), SIGTERM);
        child_->wait();
        std::set<std::string> closed;
        const Bytes bytes = tifftest::fileBytes(out_);
        for (const std::string& line : lines(std::string(bytes.begin(), bytes.end()))) closed.insert(line);
        return closed;
    }

private:
    fs::path out_;
    std::unique_ptr<Child> child_;
};

// Healthy, outside the repair, refused and repairable files side by side:
// only the repaired ones are closed after writing, and only theirs times move.
TEST(FixLiveArchive, OnlyTheFilesRepairedAreOpenedForWriting) {
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        tooltest::ScratchDir scratch;
        const fs::path tree = fs::path(scratch.path()) / "tree";
        const std::map<std::string, Bytes> files = {
            {"repairable-1.tif", singleStrip(900)},
            {"healthy.tif", singleStrip(100)},
            {"bigtiff-offset-size-4.tif", {'I', 'I', 43, 0, 4, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}},
            {"not-a-tiff.tif", {'h', 'e', 'l', 'l', 'o'}},
            {"arrays.tif", TiffBuilder().ifd().longs(tifftest::kStripOffsets, {8, 20}).longs(tifftest::kStripByteCounts, {12, 900}).build()},
            {"starts-past-the-end.tif", TiffBuilder().ifd().longValue(tifftest::kStripOffsets, 5000).longValue(tifftest::kStripByteCounts, 10).build()},
            {"sub/repairable-2.tif", singleStrip(5000)},
            {"sub/healthy.tif", singleStrip(60)},
        };
        std::map<std::string, Times> times;
        for (const auto& [name, bytes] : files) {
            writeFile(tree / name, bytes);
            tooltest::makeSettled(tree / name);
            times[name] = timesOf(tree / name);
        }
        CloseWriteWatch watch(tree, scratch.path());
        auto run = tooltest::runTool({"fix", "-r", "--jobs", jobs, tree.string()});
        std::set<std::string> closed = watch.stop();
        EXPECT_EQ(run.exitStatus, 1);  // starts-past-the-end.tif: the repair is refused
        EXPECT_EQ(lines(run.err).back(),
                  "taglens: 8 files: 2 repaired, 2 nothing to repair, 1 skipped, 1 not a TIFF, 1 unsupported, 1 failed");
        EXPECT_EQ(closed, (std::set<std::string>{(tree / "repairable-1.tif").string(),
                                                 (tree / "sub/repairable-2.tif").string()}));
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name);
            const bool repaired = name.find("repairable") != std::string::npos;
            const Times now = timesOf(tree / name);
            EXPECT_EQ(now.modified == times[name].modified, !repaired);
            EXPECT_EQ(now.changed == times[name].changed, !repaired);
            EXPECT_EQ(tifftest::fileBytes(tree / name) == bytes, !repaired);
        }
    }
}

struct InterruptCase {
    const char* label;
    const char* jobs;
    int milliseconds;  // after the start
    int signalNumber;
    bool twice;        // a second signal right after the first
    bool toTheGroup = true;  // else to the tool alone, which passes it to its workers
};

TEST(FixLiveArchive, AnInterruptedBatchReportsEveryFileItChanged) {
    const InterruptCase cases[] = {
        {"Ctrl-C soon, one process", "1", 10, SIGINT, false},
        {"Ctrl-C early, one process", "1", 40, SIGINT, false},
        {"Ctrl-C later, one process", "1", 150, SIGINT, false},
        {"Ctrl-C soon, 4 workers", "4", 10, SIGINT, false},
        {"Ctrl-C early, 4 workers", "4", 40, SIGINT, false},
        {"Ctrl-C later, 4 workers", "4", 150, SIGINT, false},
        {"SIGTERM, one process", "1", 60, SIGTERM, false},
        {"SIGTERM, 4 workers", "4", 60, SIGTERM, false},
        {"Ctrl-C twice, 4 workers", "4", 60, SIGINT, true},
        {"SIGTERM to the tool alone, 4 workers", "4", 60, SIGTERM, false, false},
    };
    constexpr int kFiles = 5000;
    int interrupted = 0;
    for (const InterruptCase& c : cases) {
        SCOPED_TRACE(c.label);
        tooltest::ScratchDir scratch;
        const fs::path root(scratch.path());
        Store store = makeStore(root, kFiles, 7);
        fs::create_directory(root / "tmp");
        Child tool({TAGLENS_TOOL, "fix", "--json-lines", "--jobs", c.jobs, "--files-from", store.list.string()},
                   {"TMPDIR=" + (root / "tmp").string()}, root / "out.txt", root / "err.txt");
        ASSERT_GT(tool.pid(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.milliseconds));
        if (c.toTheGroup) {
            tool.signalGroup(c.signalNumber);
        } else {
            kill(tool.pid(), c.signalNumber);
        }
        if (c.twice) tool.signalGroup(c.signalNumber);
        const int status = tool.wait();
        // Workers of a tool that a second Ctrl-C ended finish their file on their own.
        if (c.twice) std::this_thread::sleep_for(std::chrono::milliseconds(300));

        const Bytes outBytes = tifftest::fileBytes(root / "out.txt"), errBytes = tifftest::fileBytes(root / "err.txt");
        const std::string out(outBytes.begin(), outBytes.end()), err(errBytes.begin(), errBytes.end());
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // Before the batch begins, a signal ends the tool as it ends any
        // program: then nothing was done.
        const bool beforeTheBatch = WIFSIGNALED(status) && !c.twice && out.empty();
        if (!finished && !beforeTheBatch) ++interrupted;
        if (c.twice || beforeTheBatch) {
            EXPECT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) ||
                        (WIFEXITED(status) && WEXITSTATUS(status) == (c.signalNumber == SIGINT ? 130 : 143)))
                << status;
        } else if (!finished) {
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), c.signalNumber == SIGINT ? 130 : 143);
            EXPECT_NE(lines(err).back().find("interrupted"), std::string::npos) << err;
        }

        // The lines name files in input order; every file changed on disk
        // has its "repaired" line, and no file has one that was not changed.
        std::size_t lastIndex = 0;
        std::set<std::size_t> reported;
        for (const std::string& line : lines(out)) {
            json object = json::parse(line, nullptr, false);
            ASSERT_FALSE(object.is_discarded()) << "a torn line: " << line;
            std::string name = fs::path(object["file"].get<std::string>()).filename().string();
            std::size_t index = std::stoul(name.substr(1));
            EXPECT_TRUE(reported.empty() || index > lastIndex) << name << " out of order";
            lastIndex = index;
            if (object["outcome"] == "repaired") reported.insert(index);
        }
        std::set<std::size_t> changed;
        for (std::size_t i = 0; i < store.files.size(); ++i) {
            Bytes now = tifftest::fileBytes(store.files[i]);
            if (now != store.before[i]) {
                changed.insert(i);
                EXPECT_EQ(now.size(), store.before[i].size());
            }
        }
        if (!c.twice) {
            EXPECT_EQ(reported, changed);
        }
        if (finished) {
            EXPECT_EQ(changed.size(), static_cast<std::size_t>(kFiles - (kFiles + 6) / 7));
        }
        EXPECT_TRUE(fs::is_empty(root / "tmp")) << "a temporary file was left";
    }
    EXPECT_GT(interrupted, 0) << "every run ended before its signal: the batch is too small to test this";
}

}  // namespace
