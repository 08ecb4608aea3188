// Ctrl-C and Ctrl-Break on Windows, through the console's control handler,
// which Windows runs in a thread of its own. The console sends them to
// every process attached to it, the tool's workers too. The first sets
// the request; a second one in the tool's own process is passed on to
// the default handler, which ends the process. Closing the console window,
// logging off and shutting down keep their default handling.
#include <windows.h>

#include <atomic>

#include "platform/interrupts.h"

namespace tool {
namespace {

std::atomic<bool> requested{false};
bool inWorker = false;

BOOL WINAPI onControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (!requested.exchange(true) || inWorker) return TRUE;
    return FALSE;
}

}  // namespace

void catchInterrupts(bool worker) {
    inWorker = worker;
    SetConsoleCtrlHandler(onControl, TRUE);
}

Interrupt interruptRequested() { return requested.load() ? Interrupt::kInterrupt : Interrupt::kNone; }

}  // namespace tool
