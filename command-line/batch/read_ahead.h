// The paths of a walk read ahead in a thread of its own, so that the tool,
// which feeds the worker processes and prints their results, never waits
// on the directories: walking a tree costs about as much as reading its
// small files, and with --jobs the tool's one thread would otherwise set
// the pace of the whole batch. The items come out in the walk's order,
// handed over in blocks; a few blocks at most are ahead, so memory stays
// flat. Without a thread (`threaded` false) each item is read as it is
// asked for: a --files-from list may be a terminal or a pipe that never
// ends, and a thread blocked on it could not be stopped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "batch/path_source.h"

namespace tool {

class ReadAheadPaths {
public:
    ReadAheadPaths(PathSource& source, bool threaded);
    // Stops the walk after the item it is on.
    ~ReadAheadPaths();
    ReadAheadPaths(const ReadAheadPaths&) = delete;
    ReadAheadPaths& operator=(const ReadAheadPaths&) = delete;

    // The next item in the walk's order; nullopt at the end.
    std::optional<InputItem> next();
    // How many items the walk gives in all, once it has ended ahead of the
    // items taken (the last block is read ahead); until then nothing.
    std::optional<std::size_t> total();

private:
    void walk();

    PathSource& source_;
    std::vector<InputItem> taken_;  // the block being handed out
    std::size_t nextTaken_ = 0;

    std::mutex mutex_;  // guards what follows
    std::condition_variable changed_;
    std::deque<std::vector<InputItem>> blocks_;
    bool ended_ = false;          // the walk has handed over its last block
    std::size_t walked_ = 0;      // the items in the blocks handed over
    bool stopping_ = false;       // the tool wants no more
    bool consumerWaiting_ = false;
    std::exception_ptr failure_;  // what the walk threw, thrown again by next()
    std::thread walker_;
};

}  // namespace tool
