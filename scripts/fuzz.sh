#!/usr/bin/env bash
# Fuzzes every export with libFuzzer for a given time.
#   scripts/fuzz.sh [SECONDS [JOBS]]     defaults: 300 seconds, one job per core
# Builds build/fuzz (clang, TAGLENS_FUZZ=ON), makes the seed corpus (the
# hostile files, the regression cases, the test fixtures and the small real
# files of ../shared/tiff-samples) and runs the target in fork mode on a
# corpus kept in build/fuzz/corpus, which grows from run to run.
# A finding stops the run with a non-zero exit; its input is left in
# build/fuzz/findings/. Keep it as a line of fuzz/regressions.txt:
#   echo "<class> <name> $(xxd -p FILE | tr -d '\n')" >> fuzz/regressions.txt
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

seconds="${1:-300}"
jobs="${2:-$(nproc)}"
# Inputs up to this size; larger seeds are left out of the corpus.
max_len=65536

ensure_packages cmake ninja-build clang libclang-rt-14-dev

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTAGLENS_FUZZ=ON -DTAGLENS_BUILD_TESTS=OFF -DTAGLENS_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" --target taglens_fuzz taglens_fuzz_seeds -j "$(nproc)"

seeds="$build/seeds"
rm -rf "$seeds" && mkdir -p "$seeds" "$build/corpus" "$build/findings"
"$build/fuzz/taglens_fuzz_seeds" "$seeds" fuzz/regressions.txt "$max_len"
find tests -name '*.tif' -size -"$max_len"c -exec cp {} "$seeds/" \;
if [ -d ../shared/tiff-samples ]; then
    find ../shared/tiff-samples -type f ! -name '*.md' -size -"$max_len"c -exec cp {} "$seeds/" \;
else
    echo "no ../shared/tiff-samples: seeding without real files" >&2
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# An input that takes 30 s is a hang, one that needs 2 GiB a leak: in fork
# mode libFuzzer passes over both unless told not to.
"$build/fuzz/taglens_fuzz" "$build/corpus" "$seeds" \
    -fork="$jobs" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=30 -rss_limit_mb=2048 -ignore_timeouts=0 -ignore_ooms=0 \
    -print_final_stats=1 -artifact_prefix="$build/findings/"
echo "fuzzing ended after ${seconds} s with no finding"
