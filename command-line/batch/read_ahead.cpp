// The walk's thread fills a block and hands it over when it is full, or,
// when the tool is waiting for one, once it holds an eighth of a block: a
// sparse tree (a few TIFF files among many others) does not hold the
// workers up for long, and a tool quicker than the walk does not take its
// paths one at a time, each with a thread woken for it.
#include "batch/read_ahead.h"

#include "platform/threads.h"

namespace tool {
namespace {

constexpr std::size_t kBlockItems = 256;
constexpr std::size_t kBlocksAhead = 8;

}  // namespace

ReadAheadPaths::ReadAheadPaths(PathSource& source, bool threaded) : source_(source) {
    if (threaded) walker_ = startBackgroundThread([this] { walk(); });
}

ReadAheadPaths::~ReadAheadPaths() {
    if (!walker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    walker_.join();
}

std::optional<InputItem> ReadAheadPaths::next() {
    if (!walker_.joinable()) return source_.next();
    if (nextTaken_ == taken_.size()) {
        std::unique_lock<std::mutex> lock(mutex_);
        consumerWaiting_ = true;
        changed_.wait(lock, [this] { return !blocks_.empty() || ended_; });
        consumerWaiting_ = false;
        if (blocks_.empty()) {
            if (failure_) std::rethrow_exception(failure_);
            return std::nullopt;
        }
        taken_ = std::move(blocks_.front());
        blocks_.pop_front();
        nextTaken_ = 0;
        lock.unlock();
        changed_.notify_all();
    }
    return std::move(taken_[nextTaken_++]);
}

std::optional<std::size_t> ReadAheadPaths::total() {
    if (!walker_.joinable()) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_ || failure_) return std::nullopt;
    return walked_;
}

void ReadAheadPaths::walk() {
    std::vector<InputItem> block;
    std::exception_ptr failure;
    bool more = true;
    while (more) {
        try {
            std::optional<InputItem> item = source_.next();
            more = item.has_value();
            if (more) block.push_back(std::move(*item));
        } catch (...) {
            failure = std::current_exception();
            more = false;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopping_) return;
        if (more && block.size() < kBlockItems && !(consumerWaiting_ && block.size() >= kBlockItems / 8)) continue;
        changed_.wait(lock, [this] { return blocks_.size() < kBlocksAhead || stopping_; });
        if (stopping_) return;
        walked_ += block.size();
        if (!block.empty()) blocks_.push_back(std::move(block));
        block.clear();
        if (!more) {
            ended_ = true;
            failure_ = failure;
        }
        lock.unlock();
        changed_.notify_all();
    }
}

}  // namespace tool
