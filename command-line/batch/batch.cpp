// The batch loop. With --jobs N the paths go out to N workers, each next
// path to whichever has fewest queued, and the results are printed in
// input order: a result that arrives early waits for the earlier ones, and
// no more than a window of files is out or waiting at once, so memory stays
// flat while a slow file holds the others up. A worker that dies fails the
// file it was on (a text it had begun is closed with the ending its last
// piece brought, so the output stays well formed); its other paths go to
// the remaining workers, or are done here when none is left.
//
// An interrupt (platform/interrupts.h) is looked at between files. Then
// nothing more is sent, the workers are asked to stop after their file
// (their queued paths never start), the loop takes what they still send
// until each has ended, and the results are printed in input order past
// the gaps the files never started leave.
#include "batch/batch.h"

#include <fmt/core.h>

#include <algorithm>
#include <new>
#include <deque>
#include <optional>
#include <thread>
#include <utility>

#include "batch/exit_status.h"
#include "batch/read_ahead.h"
#include "batch/waiting_results.h"
#include "batch/worker_protocol.h"
#include "platform/interrupts.h"
#include "platform/worker_processes.h"

namespace tool {
namespace {

// Paths queued at one worker: enough that it never waits for the next
// while the tool reads its answers and tops its queue up.
constexpr std::size_t kPathsPerWorker = 256;
// A worker sends its answers this many at a time (or when its queue is
// empty), so the tool tops its queue up while it is still busy.
constexpr std::size_t kAnswersPerWrite = kPathsPerWorker / 2;
// The queues are topped up once one has fallen to this, so that paths go
// out in a few large writes rather than one small one per answer.
constexpr std::size_t kTopUpAt = kPathsPerWorker / 2;
// Files sent or waiting to be printed, per worker: room for the others to
// go on while one worker is on a slow file.
constexpr std::size_t kWindowPerWorker = 2 * kPathsPerWorker;

FileResult inputFailure(const BatchCommand& command, const InputItem& item) {
    if (item.leftOut && command.leftOut) return command.leftOut(item.path, item.error);
    return {kOutcomeFailed, command.failureText ? command.failureText(item.path, item.error) : "", item.error};
}

// One file's work. A failure inside it, memory that ran out above all,
// fails that file alone: its error and, with JSON, its error object; the
// batch goes on with the next file. (Work whose text streams catches its
// own failures, so as to close the text it has begun.)
FileResult workOn(const BatchCommand& command, const std::string& path, TextStream stream = nullptr,
                  std::string cutReason = {}) {
    std::string why;
    try {
        if (!command.spooledWork) return command.work(path);
        if (!stream) {
            OutputSpool spool;
            return command.spooledWork(path, spool);
        }
        OutputSpool spool(std::move(stream), std::move(cutReason));
        return command.spooledWork(path, spool);
    } catch (const std::exception& failure) {
        why = failureReason(failure);
    }
    return inputFailure(command, InputItem{path, why});
}

bool interrupted() { return interruptRequested() != Interrupt::kNone; }

template <typename Paths>
int runHere(Paths& source, const BatchCommand& command, BatchOutput& output, Console& console) {
    Interrupt stoppedBy = Interrupt::kNone;
    while (std::optional<InputItem> item = source.next()) {
        // In one process each file's turn is now: its text streams.
        TextStream stream = [&output](std::string_view text, std::string_view) { output.stream(text); };
        output.add(item->path, item->error.empty() ? workOn(command, item->path, stream) : inputFailure(command, *item));
        console.flush();
        if ((stoppedBy = interruptRequested()) != Interrupt::kNone) break;
    }
    return output.finish(stoppedBy);
}

int serveAsWorker(const BatchCommand& command) {
    MessageReader requests;
    std::string arrived, answers;
    while (!interrupted() && readFromParent(arrived)) {
        requests.add(arrived);
        arrived.clear();
        std::size_t unsent = 0;
        while (std::optional<std::string_view> path = requests.next()) {
            if (interrupted()) {
                writeToParent(answers);  // the tool prints what was done
                return kExitSuccess;
            }
            // The file's text goes to the parent in pieces as it is made,
            // after the answers before it, so neither side holds it whole;
            // each with the ending the parent gives the text should this
            // process end before the rest.
            TextStream stream = [&answers, &unsent](std::string_view text, std::string_view ending) {
                appendPieceMessage(answers, text, ending);
                writeToParent(answers);
                answers.clear();
                unsent = 0;
            };
            appendResultMessage(answers, workOn(command, std::string(*path), stream, kWorkerEnded));
            if (++unsent < kAnswersPerWrite) continue;
            if (!writeToParent(answers)) return kExitSuccess;  // the tool has gone
            answers.clear();
            unsent = 0;
        }
        if (!writeToParent(answers)) break;
        answers.clear();
    }
    return kExitSuccess;
}

struct Sent {
    std::size_t number;  // in input order
    std::string path;
};

class ParallelBatch {
public:
    ParallelBatch(ReadAheadPaths& source, const BatchCommand& command, BatchOutput& output, Console& console,
                  WorkerProcesses& workers)
        : source_(source),
          command_(command),
          output_(output),
          console_(console),
          workers_(workers),
          queued_(workers.count()),
          readers_(workers.count()),
          alive_(workers.count(), true),
          waiting_(workers.count()),
          inText_(workers.count(), false),
          endings_(workers.count()),
          window_(kWindowPerWorker * workers.count()) {}

    int run() {
        for (;;) {
            if (stoppedBy_ == Interrupt::kNone && (stoppedBy_ = interruptRequested()) != Interrupt::kNone)
                workers_.stop();
            if (stoppedBy_ != Interrupt::kNone) {
                if (std::none_of(alive_.begin(), alive_.end(), [](bool alive) { return alive; })) break;
                console_.flush();
                take(workers_.receive());
                printReady();
                continue;
            }
            // Print first: what is printed leaves the window, making room to send.
            printReady();
            sendMore();
            printReady();  // inputs that failed while sending
            if (nothingQueued()) {
                if (inputEnded_ && retry_.empty()) break;
                if (std::none_of(alive_.begin(), alive_.end(), [](bool alive) { return alive; })) {
                    finishHere();
                    break;
                }
                continue;
            }
            console_.flush();
            take(workers_.receive());
        }
        printReady();
        // After an interrupt: the results beyond a file that never started.
        while (std::optional<NumberedResult> left = results_.takeAnyLeft()) output_.add(left->path, left->result);
        return output_.finish(stoppedBy_);
    }

private:
    bool nothingQueued() const {
        return std::all_of(queued_.begin(), queued_.end(), [](const auto& queue) { return queue.empty(); });
    }

    std::optional<Sent> nextPath() {
        if (!retry_.empty()) {
            Sent sent = std::move(retry_.front());
            retry_.pop_front();
            return sent;
        }
        while (!inputEnded_) {
            std::optional<InputItem> item = source_.next();
            if (!item) {
                inputEnded_ = true;
                break;
            }
            // A walk that has ended ahead of the work gives the bar its total.
            if (!totalTold_)
                if (std::optional<std::size_t> total = source_.total()) {
                    console_.totalKnown(*total);
                    totalTold_ = true;
                }
            std::size_t number = nextNumber_++;
            if (!item->error.empty()) {
                FileResult failure = inputFailure(command_, *item);
                results_.put(number, std::move(item->path), std::move(failure));
                continue;
            }
            return Sent{number, std::move(item->path)};
        }
        return std::nullopt;
    }

    // The live worker with the fewest paths queued, if it has room.
    std::optional<std::size_t> idlestWorker() const {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < queued_.size(); ++i)
            if (alive_[i] && queued_[i].size() < kPathsPerWorker && (!best || queued_[i].size() < queued_[*best].size()))
                best = i;
        return best;
    }

    bool anyWorkerHungry() const {
        for (std::size_t i = 0; i < queued_.size(); ++i)
            if (alive_[i] && queued_[i].size() <= kTopUpAt) return true;
        return false;
    }

    void sendMore() {
        if (!anyWorkerHungry()) return;
        std::vector<std::string>& batches = batches_;
        batches.resize(queued_.size());
        while (nextNumber_ - results_.nextNumber() < window_ || !retry_.empty()) {
            std::optional<std::size_t> worker = idlestWorker();
            if (!worker) break;
            std::optional<Sent> sent = nextPath();
            if (!sent) break;
            appendPathMessage(batches[*worker], sent->path);
            queued_[*worker].push_back(std::move(*sent));
        }
        for (std::size_t i = 0; i < batches.size(); ++i) {
            if (!batches[i].empty()) workers_.send(i, batches[i]);
            batches[i].clear();
        }
    }

    void take(WorkerProcesses::Received received) {
        std::size_t worker = received.worker;
        if (received.ended) {
            workerEnded(worker);
            return;
        }
        readers_[worker].add(received.bytes);
        while (std::optional<std::string_view> body = readers_[worker].next()) {
            if (queued_[worker].empty()) break;  // an answer to nothing: ignore it
            if (std::optional<Piece> piece = pieceOf(*body)) {
                takePiece(worker, *piece);
                continue;
            }
            Sent sent = std::move(queued_[worker].front());
            queued_[worker].pop_front();
            std::optional<FileResult> result = parseResult(*body);
            if (!result) result = FileResult{kOutcomeFailed, "", "the worker process sent a malformed result"};
            // The pieces that waited go before the rest of the text.
            OutputSpool& waiting = waiting_[worker];
            if (waiting.size() > 0) {
                result->out.insert(0, waiting.text);
                result->spilledOut = waiting.spilled();
                waiting = OutputSpool();
            }
            inText_[worker] = false;
            results_.put(sent.number, std::move(sent.path), std::move(*result));
        }
    }

    // A piece of the text of the file `worker` is on: printed at once when
    // that file's turn has come, else kept (past a megabyte in a temporary
    // file) until its result comes.
    void takePiece(std::size_t worker, const Piece& piece) {
        printReady();
        inText_[worker] = true;
        endings_[worker] = piece.ending;
        OutputSpool& waiting = waiting_[worker];
        if (queued_[worker].front().number != results_.nextNumber()) {
            waiting.text.append(piece.text);
            waiting.settle();
            return;
        }
        if (waiting.size() > 0) {
            if (waiting.spilled()) waiting.spilled()->read([this](std::string_view text) { output_.stream(text); });
            output_.stream(waiting.text);
            waiting = OutputSpool();
        }
        output_.stream(piece.text);
    }

    // A worker that ended fails the file it was on. When pieces of that
    // file's text came (on stdout already, or waiting), the text they left
    // open gets the ending the last piece brought, so every output style
    // stays whole: the file marked as cut, its reason. Else the file's
    // text is the command's for a failure.
    void workerEnded(std::size_t worker) {
        alive_[worker] = false;
        OutputSpool waiting = std::exchange(waiting_[worker], OutputSpool());
        const bool inText = inText_[worker];
        inText_[worker] = false;
        std::deque<Sent>& queue = queued_[worker];
        if (stoppedBy_ != Interrupt::kNone && !inText) {
            queue.clear();  // asked to stop, it finished its file: these never started
            return;
        }
        if (!queue.empty()) {
            Sent lost = std::move(queue.front());
            queue.pop_front();
            FileResult failed = inputFailure(command_, InputItem{lost.path, kWorkerEnded});
            if (inText) failed = FileResult{kOutcomeFailed, waiting.text + endings_[worker], kWorkerEnded, waiting.spilled()};
            results_.put(lost.number, std::move(lost.path), std::move(failed));
        }
        if (stoppedBy_ != Interrupt::kNone) {
            queue.clear();
            return;
        }
        // Back in front, in input order, ahead of any paths not yet read.
        for (auto it = queue.rbegin(); it != queue.rend(); ++it) retry_.push_front(std::move(*it));
        queue.clear();
        std::sort(retry_.begin(), retry_.end(), [](const Sent& a, const Sent& b) { return a.number < b.number; });
    }

    void finishHere() {
        for (;;) {
            if ((stoppedBy_ = interruptRequested()) != Interrupt::kNone) return;
            std::optional<Sent> sent = nextPath();
            if (!sent) break;
            FileResult result = workOn(command_, sent->path);
            results_.put(sent->number, std::move(sent->path), std::move(result));
            printReady();
            console_.flush();
        }
    }

    void printReady() {
        while (std::optional<NumberedResult> ready = results_.takeNext()) output_.add(ready->path, ready->result);
    }

    ReadAheadPaths& source_;
    bool totalTold_ = false;  // the console knows the walk's total
    const BatchCommand& command_;
    BatchOutput& output_;
    Console& console_;
    WorkerProcesses& workers_;
    std::vector<std::deque<Sent>> queued_;
    std::vector<MessageReader> readers_;
    std::vector<bool> alive_;
    std::vector<OutputSpool> waiting_;  // per worker: pieces of its file's text that wait their turn
    std::vector<bool> inText_;          // per worker: pieces of its file's text have come
    std::vector<std::string> endings_;  // per worker: what ends its file's text, from the last piece
    std::deque<Sent> retry_;
    WaitingResults results_;  // done, not yet printed
    std::vector<std::string> batches_;  // the path messages going to each worker, kept for their room
    std::size_t window_;
    std::size_t nextNumber_ = 0;
    bool inputEnded_ = false;
    Interrupt stoppedBy_ = Interrupt::kNone;
};

}  // namespace

std::string failureReason(const std::exception& failure) {
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return "ran out of memory on this file";
    return std::string("failed inside: ") + failure.what();
}

OutputStyle outputStyle(const BatchOptions& options, OutputStyle textStyle) {
    if (options.jsonLines) return OutputStyle::kJsonLines;
    if (options.csv) return OutputStyle::kCsv;
    return options.json ? OutputStyle::kJsonArray : textStyle;
}

int runBatch(const BatchOptions& options, const BatchCommand& command) {
    catchInterrupts(options.worker);
    if (options.worker) return serveAsWorker(command);

    PathSource source(options.inputs);
    Console console(source.knownTotal());
    BatchOutcomes outcomes = command.outcomes;
    if (options.noSummary) outcomes.summary = false;
    BatchOutput output(console, command.style, outcomes, command.csvHeader);
    unsigned jobs = options.jobs == 0 ? std::max(1u, std::thread::hardware_concurrency()) : options.jobs;
    if (source.knownTotal()) jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, *source.knownTotal()));
    if (jobs <= 1) return runHere(source, command, output, console);

    // The walk starts first, so that its first paths are ready when the
    // workers are.
    ReadAheadPaths paths(source, options.inputs.recursive && options.inputs.filesFrom.empty());
    std::vector<std::string> arguments = options.workerArguments;
    arguments.push_back(kWorkerOption);
    WorkerProcesses workers(arguments, jobs);
    if (workers.count() < jobs)
        console.note(fmt::format("{}; working with {} worker processes", workers.startError(), workers.count()));
    if (workers.count() == 0) return runHere(paths, command, output, console);
    return ParallelBatch(paths, command, output, console, workers).run();
}

}  // namespace tool
