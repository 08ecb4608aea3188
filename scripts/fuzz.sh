#!/usr/bin/env bash
# Fuzzes every export with libFuzzer, and keeps the corpus.
#   scripts/fuzz.sh [SECONDS [JOBS]]   fuzz; defaults: 300 seconds, one job per core
#   scripts/fuzz.sh merge              fold what the runs found into fuzz/corpus
#   scripts/fuzz.sh build              only build the targets (TAGLENS_BUILD_JOBS
#                                      parallel jobs, default one per core)
#
# Four targets share the time (built in build/asan, see below): the
# in-memory one (taglens_fuzz_memory) for most of it, the file-based one
# (taglens_fuzz), which goes through the real POSIX layer, for a quarter,
# the tool's own reader of every byte order and width
# (taglens_fuzz_raw_reader, its kept corpus fuzz/corpus-raw-reader) for a
# sixth, and the tool's own reading (taglens_fuzz_tool: list, check, map,
# the repair's prediction, within their bounds) for a sixth. All start from
# their kept corpus and the seeds
# (the hostile files, the regression cases, the test fixtures and the small
# real files of tests/data/tiff-samples), run in fork mode with JOBS
# processes, and put the new inputs they find in build/fuzz/corpus. At the
# end each prints how many inputs it ran per second per job.
#
# A crash, sanitizer report, broken rule, hang (30 s) or 2 GiB of memory
# stops the run with a non-zero exit; the input is left in
# build/fuzz/findings/. Keep it as a line of fuzz/regressions.txt:
#   echo "found-here <name> $(xxd -p FILE | tr -d '\n')" >> fuzz/regressions.txt
#
# Growing the kept corpus: fuzz long, merge, commit. For example
#   bash scripts/fuzz.sh 3600 6 && bash scripts/fuzz.sh merge && git add -A fuzz/corpus
# merge minimises fuzz/corpus, build/fuzz/corpus and the seeds together with
# libFuzzer's -merge=1 into a new fuzz/corpus: the fewest, smallest inputs
# that keep every feature any of them reaches.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
if [ "${1:-}" = merge ] || [ "${1:-}" = build ]; then
    mode=$1
    shift
fi
seconds="${1:-300}"
jobs="${2:-$(nproc)}"
# Inputs up to this size; larger seeds are left out of the corpus.
max_len=65536

bash scripts/bootstrap.sh build tool sanitizers

# The targets are built in the sanitizer suite's tree (the build preset fuzz
# builds them alone there); the runs' inputs, findings and logs go to
# build/fuzz. A tree already configured with them is not configured again:
# scripts/test.sh runs the fuzz pass beside the sanitizer suite in that tree.
# With TAGLENS_FUZZ_BUILT=1 the targets are taken as built: scripts/test.sh
# builds them in a step of its own and the rest of the tree beside the pass,
# and two builds of one tree must not run at once.
targets=build/asan/fuzz
build=build/fuzz
if [ -z "${TAGLENS_FUZZ_BUILT:-}" ]; then
    grep -qs '^TAGLENS_FUZZ:BOOL=ON' build/asan/CMakeCache.txt || cmake --preset asan >/dev/null
    cmake --build --preset fuzz -j "${TAGLENS_BUILD_JOBS:-$(nproc)}"
fi
[ "$mode" = build ] && exit 0

seeds="$build/seeds"
rm -rf "$seeds" && mkdir -p "$seeds" "$build/corpus" "$build/findings" fuzz/corpus
"$targets/taglens_fuzz_seeds" "$seeds" fuzz/regressions.txt "$max_len"
find tests -name '*.tif' -size -"$max_len"c -exec cp {} "$seeds/" \;
find tests/data/tiff-samples -type f ! -name '*.md' -size -"$max_len"c -exec cp {} "$seeds/" \;

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

if [ "$mode" = merge ]; then
    merged="$build/merged"
    rm -rf "$merged" && mkdir -p "$merged"
    "$targets/taglens_fuzz_memory" -merge=1 -max_len="$max_len" "$merged" \
        fuzz/corpus "$build/corpus" "$seeds" >"$build/merge.log" 2>&1 ||
        { tail -20 "$build/merge.log"; exit 1; }
    rm -rf fuzz/corpus && mv "$merged" fuzz/corpus
    echo "fuzz/corpus: $(find fuzz/corpus -type f | wc -l) inputs, $(du -sh fuzz/corpus | cut -f1)"
    exit 0
fi

# run_target NAME SECONDS [KEPT_CORPUS NEW_CORPUS [OPTION...]]: fuzzes one
# target, its output in build/fuzz/NAME.log; the options go to libFuzzer
# after the common ones.
run_target() {
    local name="$1" time="$2" kept="${3:-fuzz/corpus}" found="${4:-$build/corpus}"
    local log="$build/$1.log" started=$SECONDS status=0
    shift $(($# < 4 ? $# : 4))
    mkdir -p "$found"
    # An input that takes 30 s is a hang, one that needs 2 GiB a leak: in
    # fork mode libFuzzer passes over both unless told not to. Inputs that
    # run fast get more of the time (entropic_scale_per_exec_time).
    "$targets/$name" "$found" "$kept" "$seeds" \
        -fork="$jobs" -max_total_time="$time" -max_len="$max_len" \
        -timeout=30 -rss_limit_mb=2048 -ignore_timeouts=0 -ignore_ooms=0 -ignore_crashes=0 \
        -entropic_scale_per_exec_time=1 -print_final_stats=1 \
        -artifact_prefix="$build/findings/" "$@" >"$log" 2>&1 || status=$?
    local elapsed=$((SECONDS - started))
    # Fork mode reports the inputs run so far as "#N: cov: ...".
    local inputs
    inputs=$(grep -oE '^#[0-9]+: cov' "$log" | tail -1 | tr -dc '0-9')
    inputs=${inputs:-0}
    if [ "$status" -ne 0 ]; then
        tail -60 "$log"
        echo "$name: FINDING after ${elapsed} s (exit $status); inputs in $build/findings/" >&2
        exit "$status"
    fi
    echo "$name: $inputs inputs in ${elapsed} s on $jobs jobs:" \
        "$((inputs / (elapsed > 0 ? elapsed : 1) / jobs)) inputs/s per job"
}

file_seconds=$((seconds / 4 > 0 ? seconds / 4 : 1))
raw_seconds=$((seconds / 6 > 0 ? seconds / 6 : 1))
tool_seconds=$raw_seconds
memory_seconds=$((seconds - file_seconds - raw_seconds - tool_seconds > 0 ? seconds - file_seconds - raw_seconds - tool_seconds : 1))
summary="$build/summary.txt"
: >"$summary"
run_target taglens_fuzz_memory "$memory_seconds" | tee -a "$summary"
run_target taglens_fuzz "$file_seconds" | tee -a "$summary"
run_target taglens_fuzz_raw_reader "$raw_seconds" fuzz/corpus-raw-reader "$build/corpus-raw-reader" | tee -a "$summary"
# The tool's reading is bounded per file far below these: an input that
# takes 10 s or 512 MB (a listing that escapes its budget) is a finding.
run_target taglens_fuzz_tool "$tool_seconds" fuzz/corpus "$build/corpus" -timeout=10 -rss_limit_mb=512 | tee -a "$summary"
echo "fuzzing ended after ${seconds} s with no finding:"
cat "$summary"
