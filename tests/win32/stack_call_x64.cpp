// The stack-checked call, in x64 assembly. The caller's stack pointer is
// kept in the state record, whose address R15 holds across the call (a
// callee that lost R15 crashes the test); RBX, RSI, RDI and R12-R14 are
// loaded with known values and compared after the call; the stack is
// aligned to 16 bytes at the call, with the 32 bytes of home space and the
// arguments past the fourth above it, as the x64 convention has them.
#include "stack_call.h"

namespace tifftest {

namespace {

struct CallState {
    std::uint64_t savedStack;    // the stack pointer before the call's frame
    std::uint64_t callStack;     // the stack pointer at the call
    std::uint64_t function;
    std::uint64_t first;         // the arguments, padded to four
    std::uint64_t frameBytes;    // home space and stack arguments, a multiple of 16
    std::uint64_t stackArguments;
    std::uint64_t result;
    std::uint64_t shift;
    std::uint64_t changed;       // a bit per callee-saved register that changed
};

}  // namespace

StackCall callWithStackCheck(FARPROC function, const std::vector<Argument>& arguments) {
    std::vector<std::uint64_t> padded(arguments.begin(), arguments.end());
    if (padded.size() < 4) padded.resize(4, 0);
    CallState state{};
    state.function = reinterpret_cast<std::uint64_t>(function);
    state.first = reinterpret_cast<std::uint64_t>(padded.data());
    state.stackArguments = padded.size() - 4;
    state.frameBytes = (32 + 8 * state.stackArguments + 15) / 16 * 16;
    register CallState* pointer asm("r15") = &state;
    asm volatile(
        "movq %%rsp, 0(%%r15)\n\t"
        "andq $-16, %%rsp\n\t"
        "subq 32(%%r15), %%rsp\n\t"
        // The arguments past the fourth, above the home space.
        "movq 24(%%r15), %%rax\n\t"
        "movq 40(%%r15), %%rcx\n\t"
        "xorq %%rdx, %%rdx\n"
        "1:\n\t"
        "cmpq %%rcx, %%rdx\n\t"
        "je 2f\n\t"
        "movq 32(%%rax,%%rdx,8), %%r8\n\t"
        "movq %%r8, 32(%%rsp,%%rdx,8)\n\t"
        "incq %%rdx\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "movq 8(%%rax), %%rdx\n\t"
        "movq 16(%%rax), %%r8\n\t"
        "movq 24(%%rax), %%r9\n\t"
        "movq 0(%%rax), %%rcx\n\t"
        "movabsq $0x1111111111111111, %%rbx\n\t"
        "movabsq $0x2222222222222222, %%rsi\n\t"
        "movabsq $0x3333333333333333, %%rdi\n\t"
        "movabsq $0x4444444444444444, %%r12\n\t"
        "movabsq $0x5555555555555555, %%r13\n\t"
        "movabsq $0x6666666666666666, %%r14\n\t"
        "movq %%rsp, 8(%%r15)\n\t"
        "call *16(%%r15)\n\t"
        "movq %%rax, 48(%%r15)\n\t"
        "movq %%rsp, %%rax\n\t"
        "subq 8(%%r15), %%rax\n\t"
        "movq %%rax, 56(%%r15)\n\t"
        "xorq %%rcx, %%rcx\n\t"
        "movabsq $0x1111111111111111, %%rax\n\t"
        "cmpq %%rax, %%rbx\n\t"
        "je 3f\n\t"
        "orq $1, %%rcx\n"
        "3:\n\t"
        "movabsq $0x2222222222222222, %%rax\n\t"
        "cmpq %%rax, %%rsi\n\t"
        "je 4f\n\t"
        "orq $2, %%rcx\n"
        "4:\n\t"
        "movabsq $0x3333333333333333, %%rax\n\t"
        "cmpq %%rax, %%rdi\n\t"
        "je 5f\n\t"
        "orq $4, %%rcx\n"
        "5:\n\t"
        "movabsq $0x4444444444444444, %%rax\n\t"
        "cmpq %%rax, %%r12\n\t"
        "je 6f\n\t"
        "orq $8, %%rcx\n"
        "6:\n\t"
        "movabsq $0x5555555555555555, %%rax\n\t"
        "cmpq %%rax, %%r13\n\t"
        "je 7f\n\t"
        "orq $16, %%rcx\n"
        "7:\n\t"
        "movabsq $0x6666666666666666, %%rax\n\t"
        "cmpq %%rax, %%r14\n\t"
        "je 8f\n\t"
        "orq $32, %%rcx\n"
        "8:\n\t"
        "movq %%rcx, 64(%%r15)\n\t"
        "movq 0(%%r15), %%rsp"
        :
        : "r"(pointer)
        : "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14",
          "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "memory", "cc");
    return StackCall{static_cast<std::int32_t>(state.result), static_cast<std::intptr_t>(state.shift),
                     __builtin_popcountll(state.changed)};
}

}  // namespace tifftest
