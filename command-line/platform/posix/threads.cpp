// The thread starts with every signal blocked, which it inherits from the
// mask it is made under; this thread's mask is put back at once.
#include <signal.h>

#include "platform/threads.h"

namespace tool {

std::thread startBackgroundThread(std::function<void()> work) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}

}  // namespace tool
