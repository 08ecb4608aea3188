# How the project's own code is compiled: its warnings, and the instrumented
# builds that the presets asan, coverage and fuzz choose. Each option applies
# to every target made after this file is included.
option(TAGLENS_WERROR "Fail the build on a warning (on in the project's presets, and so in CI)" OFF)
option(TAGLENS_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TAGLENS_COVERAGE "Build everything with clang's source-based coverage" OFF)

# Warnings for the project's own code only; a newer compiler's new warnings
# stop only the project's own builds, not a user's release build.
add_library(taglens_warnings INTERFACE)
target_compile_options(taglens_warnings INTERFACE -Wall -Wextra $<$<BOOL:${TAGLENS_WERROR}>:-Werror>)

if(TAGLENS_SANITIZE)
    # Any finding stops the program: nothing is reported and then passed over.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(TAGLENS_COVERAGE)
    add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
    add_link_options(-fprofile-instr-generate -fcoverage-mapping)
endif()

# The test programs' own code is compiled for a quick build, whatever the
# build type: it is most of the build's work (GoogleTest's macros and
# nlohmann/json's templates take twice as long to compile at -O2). With
# GCC at -Og, which compiles about as fast as -O0 but inlines the
# templates' small functions: the tests that read back tens of megabytes of
# JSON ran three times as long unoptimised. With clang unoptimised: its -Og
# is -O1, which takes it nearly three times as long to compile under the
# sanitizers. Line tables only, for the debugger and the sanitizers'
# reports; and in unity builds (CMake's UNITY_BUILD: all the test files of
# a program compiled as one, so that the headers are parsed and their
# templates instantiated once for the lot: the tool's tests in two halves
# took a third more to compile than in one; a name that two files both
# define stops the build). What the tests test, the library and the tool,
# and the test-support library keep the build type's flags.
set(TAGLENS_TEST_CODE_OPTIONS $<IF:$<CXX_COMPILER_ID:GNU>,-Og,-O0> -g1)
# For the folders that hold only test programs, at their top.
macro(taglens_test_code_folder)
    add_compile_options(${TAGLENS_TEST_CODE_OPTIONS})
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)
endmacro()
