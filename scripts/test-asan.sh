#!/usr/bin/env bash
# The whole test suite built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan, into build/asan). Any finding
# fails: the preset's TAGLENS_SANITIZE builds with -fno-sanitize-recover=all
# and the runtime options below make every report fatal.
#   scripts/test-asan.sh [build|run]   both steps by default; scripts/test.sh
#                                      runs them apart, beside other suites
# TAGLENS_BUILD_JOBS sets the build's parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
step="${1:-all}"
case "$step" in all | build | run) ;; *) echo "usage: $0 [build|run]" >&2; exit 2 ;; esac

if [ "$step" != run ]; then
    bash scripts/bootstrap.sh build tool sanitizers
    cmake --preset asan
    cmake --build --preset asan -j "${TAGLENS_BUILD_JOBS:-$(nproc)}"
fi
if [ "$step" != build ]; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    ctest --preset asan -j "$(nproc)"
fi
