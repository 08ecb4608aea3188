// A thread for the tool's own background work (the walk read ahead while a
// batch runs). On POSIX it takes none of the process's signals, so that
// Ctrl-C and SIGTERM still reach the batch loop, which waits in poll and
// wakes on them. One file per platform implements it (posix/threads.cpp,
// win32/threads.cpp).
#pragma once

#include <functional>
#include <thread>

namespace tool {

std::thread startBackgroundThread(std::function<void()> work);

}  // namespace tool
