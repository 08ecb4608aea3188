// The stack-checked call, in x86 assembly: the stack pointer is kept in ESI
// (which the callee preserves), the arguments are pushed, and after the
// call the difference is measured and the stack restored whatever it is.
#include "stack_call.h"

namespace tifftest {

StackCall callWithStackCheck(FARPROC function, const std::vector<Argument>& arguments) {
    std::int32_t result;
    std::intptr_t shift;
    std::uint32_t remaining = static_cast<std::uint32_t>(arguments.size());
    const std::uint32_t* first = arguments.data();
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "jecxz 2f\n"
        "1:\n\t"
        "pushl -4(%[first],%%ecx,4)\n\t"  // the last argument first
        "loop 1b\n"
        "2:\n\t"
        "call *%[function]\n\t"
        "movl %%esp, %%edx\n\t"
        "subl %%esi, %%edx\n\t"
        "movl %%esi, %%esp"
        : "=a"(result), "=&d"(shift), "+c"(remaining)
        : [function] "b"(function), [first] "D"(first)
        : "esi", "memory", "cc");
    return StackCall{result, shift, 0};
}

}  // namespace tifftest
