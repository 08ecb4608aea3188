#!/usr/bin/env bash
# The whole test suite built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan, into build/asan). Any finding
# fails: the preset's TAGLENS_SANITIZE builds with -fno-sanitize-recover=all
# and the runtime options below make every report fatal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool sanitizers

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

cmake --preset asan
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$(nproc)"
