// Ctrl-C and its kin as a request to stop: the batch asks between files
// whether one came, and ends cleanly once the files in flight are done;
// list and check ask between IFDs too, and cut the file in flight there.
// One file per platform implements it: posix/interrupts.cpp (SIGINT and
// SIGTERM) and win32/interrupts.cpp (the console's Ctrl-C and Ctrl-Break).
#pragma once

namespace tool {

enum class Interrupt {
    kNone,
    kInterrupt,  // Ctrl-C (on Windows also Ctrl-Break): the run exits 130
    kTerminate,  // SIGTERM: the run exits 143
};

// Starts catching interrupts. The first only sets the request; in the
// tool's own process (not a worker's) a second one ends it at once, as
// an interrupt would have without this. A worker never ends on one mid-
// file: the tool decides when to stop.
void catchInterrupts(bool worker);

// The first interrupt that came since catchInterrupts, or kNone.
Interrupt interruptRequested();

}  // namespace tool
