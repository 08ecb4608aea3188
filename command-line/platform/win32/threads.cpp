// Windows has no signals to keep from the thread: the console's Ctrl-C
// handler runs in a thread of its own.
#include "platform/threads.h"

namespace tool {

std::thread startBackgroundThread(std::function<void()> work) { return std::thread(std::move(work)); }

}  // namespace tool
