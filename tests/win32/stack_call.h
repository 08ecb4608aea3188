// Calling a DLL export the way a Windows program of this build's width
// does, and measuring what the call did to the stack pointer and to the
// registers the callee must keep: on x86 (stack_call_x86.cpp) the
// arguments pushed right to left and the stack left to the callee; on x64
// (stack_call_x64.cpp) the first four in RCX, RDX, R8, R9, the rest above
// the 32 bytes of home space, and the stack the caller's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace tifftest {

struct StackCall {
    std::int32_t result;
    // How far the call moved the stack pointer: 0 when the callee removed
    // exactly its arguments (x86 __stdcall) or, on x64, left the stack as
    // it was; on x86, minus their size when it removed none (__cdecl).
    std::intptr_t stackShift;
    // The callee-saved registers that came back changed (x64: RBX, RSI,
    // RDI, R12-R14; on x86 ESI holds the stack pointer, EBX the function,
    // EDI the arguments, and a change shows as a crash or a failed call).
    int registersChanged;
};

// One argument slot: 4 bytes on x86, 8 on x64 (a 32-bit argument in the
// low half).
using Argument = std::uintptr_t;

StackCall callWithStackCheck(FARPROC function, const std::vector<Argument>& arguments);

// A pointer as the argument it is on this platform.
template <typename T>
Argument argument(T* pointer) {
    return reinterpret_cast<Argument>(pointer);
}

}  // namespace tifftest
