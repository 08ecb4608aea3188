// Calling a DLL export the way a 32-bit Windows program does: push the
// 32-bit arguments right to left, call, and leave the stack to the callee.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace tifftest {

struct StackCall {
    std::int32_t result;
    // How far the call moved the stack pointer: 0 when the callee removed
    // exactly its arguments (__stdcall); minus their size when it removed
    // none (__cdecl).
    std::intptr_t stackShift;
};

StackCall callWithStackCheck(FARPROC function, const std::vector<std::uint32_t>& arguments);

// A pointer as the 32-bit argument it is on this platform.
template <typename T>
std::uint32_t argument(T* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace tifftest
