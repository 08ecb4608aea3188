// SIGINT and SIGTERM on POSIX. The handler only stores which came first
// (a lock-free atomic, safe in a handler); a second one in the tool's own
// process puts the default action back and raises the signal again, so
// the shell sees the program killed by it. SA_RESTART keeps reads and
// writes going; poll still returns EINTR, which wakes the batch loop.
#include <signal.h>

#include <atomic>

#include "platform/interrupts.h"

namespace tool {
namespace {

std::atomic<int> firstSignal{0};
bool inWorker = false;

extern "C" void onInterrupt(int number) {
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, number) || inWorker) return;
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void catchInterrupts(bool worker) {
    inWorker = worker;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

Interrupt interruptRequested() {
    switch (firstSignal.load()) {
        case 0: return Interrupt::kNone;
        case SIGTERM: return Interrupt::kTerminate;
        default: return Interrupt::kInterrupt;
    }
}

}  // namespace tool
