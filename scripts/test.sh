#!/usr/bin/env bash
# Builds everything and runs every test suite. Installs what is missing
# first (scripts/bootstrap.sh all). Exits non-zero when any build or test
# fails, or when a suite's script is missing.
#
# The suites run side by side, each as soon as the trees it needs are built:
#   builds  the native tree, the two Windows ones (x86 and x64) and the
#           sanitizer one at once; the sanitizer tree's fuzz targets first,
#           then the rest of it
#   suites  the native suite after the native tree; the short fuzz pass
#           once the fuzz targets are built (beside the rest of their tree),
#           the sanitizer suite after the sanitizer tree; the two Windows
#           suites under Wine (each in its own Wine prefix) after both
#           Windows trees, the x86 one also after the native tree (its tool
#           must print what the Linux one prints)
#   packages  scripts/package.sh, from the trees the builds left, once all
#           of the above have passed
# Each step writes its output to build/logs/STEP.log; once every step has
# ended, a step that failed is named, with the end of its log, and fails
# the command (a step whose trees failed to build does not run, and fails).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh all

for suite in scripts/test-win32.sh scripts/test-asan.sh scripts/fuzz-ci.sh scripts/package.sh; do
    if [ ! -f "$suite" ]; then
        echo "test.sh: the suite $suite is missing" >&2
        exit 1
    fi
done

logs=build/logs
mkdir -p "$logs"
started=$SECONDS
declare -A step_pids=()

# start STEP [after STEP...] -- COMMAND...: runs COMMAND in the background,
# its output in the log, once the steps it comes after have passed; each
# step leaves its exit status in build/logs/STEP.exit for those after it.
start() {
    local step="$1" needs=()
    shift
    if [ "$1" = after ]; then
        shift
        while [ "$1" != -- ]; do
            needs+=("$1")
            shift
        done
    fi
    [ "$1" = -- ] && shift
    rm -f "$logs/$step.exit"
    (
        status=0
        for need in "${needs[@]}"; do
            until [ -f "$logs/$need.exit" ]; do sleep 1; done
            if [ "$(cat "$logs/$need.exit")" != 0 ]; then
                echo "== $step not run: $need failed"
                echo "not run: $need failed" >"$logs/$step.log"
                echo 1 >"$logs/$step.exit"
                exit 1
            fi
        done
        echo "== $step started after $((SECONDS - started)) s: $* (log: $logs/$step.log)"
        "$@" >"$logs/$step.log" 2>&1 || status=$?
        echo "$status" >"$logs/$step.exit"
        echo "== $step ended after $((SECONDS - started)) s (exit $status)"
        exit "$status"
    ) &
    step_pids[$step]=$!
}

# finish STAGE: waits for every step started, then fails the command,
# naming each step that failed, if any did.
finish() {
    local stage="$1" step failed=()
    for step in "${!step_pids[@]}"; do
        wait "${step_pids[$step]}" || failed+=("$step")
    done
    step_pids=()
    for step in "${failed[@]}"; do
        echo "== $step FAILED; the end of $logs/$step.log:" >&2
        tail -n 60 "$logs/$step.log" >&2
    done
    # What each suite's runner said at its close, into this command's output.
    grep -H -E '^[0-9]+% tests passed|tests failed out of|^Done [0-9]+ runs' "$logs"/*.log 2>/dev/null | sed "s|^$logs/||" || true
    if [ "${#failed[@]}" -gt 0 ]; then
        echo "test.sh: the $stage stage failed: ${failed[*]}" >&2
        exit 1
    fi
    echo "== the $stage stage passed after $((SECONDS - started)) s"
}

# The builds at once share the cores; each takes two thirds of them, so
# the machine stays busy while one build waits on its last files, and at
# least one: on two cores the four builds keep both busy with a job each,
# and a job more each would only hold twice the memory (a compile of one
# of the unity files takes up to 1 GB).
export TAGLENS_BUILD_JOBS=$(( $(nproc) * 2 / 3 > 1 ? $(nproc) * 2 / 3 : 1 ))
start native-build -- bash -c 'cmake --preset native && cmake --build --preset native -j "$TAGLENS_BUILD_JOBS"'
start win32-build -- bash scripts/test-win32.sh build win32
start win64-build -- bash scripts/test-win32.sh build win64
start asan-fuzz-build -- bash scripts/fuzz.sh build
start asan-build after asan-fuzz-build -- bash scripts/test-asan.sh build
unset TAGLENS_BUILD_JOBS

start native-tests after native-build -- ctest --preset native -j "$(nproc)"
start win32-tests after win32-build win64-build native-build -- bash scripts/test-win32.sh run win32
start win64-tests after win32-build win64-build -- bash scripts/test-win32.sh run win64
start asan-tests after asan-build -- bash scripts/test-asan.sh run
start fuzz after asan-fuzz-build -- env TAGLENS_FUZZ_BUILT=1 bash scripts/fuzz-ci.sh
finish "builds and suites"

echo "== scripts/package.sh"
bash scripts/package.sh
echo "all test suites passed after $((SECONDS - started)) s"
