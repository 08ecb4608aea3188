#!/usr/bin/env bash
# Line and branch coverage of src/ with clang's source-based coverage, by
# (a) the tests (the ctest tests of the native build but the corpus replay
# and the soak) and (b) the kept fuzz corpus replayed through both fuzz
# drivers. Builds with the coverage preset into build/coverage.
# Prints one summary table per source of coverage, then every line and
# branch of src/ that it does not reach, also kept in
# build/coverage/not-reached-{tests,corpus}.txt.
#   scripts/coverage.sh
# The Windows platform layer (src/frame/platform_win32.cpp) is not built on
# Linux and so is not measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool sanitizers

build=build/coverage
cmake --preset coverage >/dev/null
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake --build --preset coverage -j "$jobs"

profiles="$PWD/$build/profiles"
rm -rf "$profiles" && mkdir -p "$profiles"
# The suite is the gate elsewhere; here a test that fails only for being
# measured (a run as another user cannot write its profile) is named and
# the rest still counts.
chmod 1777 "$profiles"
# The tests without the corpus replay and the soak, which replay the corpus
# (the coverage test preset leaves them out).
LLVM_PROFILE_FILE="$profiles/tests-%p-%m.profraw" ctest --preset coverage -j "$jobs" >"$build/ctest.log" ||
    sed -n '/The following tests FAILED/,$p' "$build/ctest.log" >&2
for driver in memory files; do
    LLVM_PROFILE_FILE="$profiles/corpus-%p-%m.profraw" "$build/fuzz/taglens_replay_$driver" fuzz/corpus
done

# Every binary that holds the library's code, as a caller links it or as
# the tests link its pieces.
objects=("$build/libtaglens.so")
for program in tests/taglens_internal_tests tests/taglens_fault_tests tests/posix/taglens_system_call_tests \
    fuzz/taglens_replay_memory; do
    objects+=(-object "$build/$program")
done
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' | grep -v platform_win32)

for run in tests corpus; do
    llvm-profdata merge -sparse "$profiles/$run"-*.profraw -o "$build/$run.profdata"
    echo
    echo "## Coverage of src/ by the $run"
    echo
    # llvm-cov's columns: file, regions (3), functions (3), lines (3), branches (3).
    llvm-cov report "${objects[@]}" -instr-profile="$build/$run.profdata" "${sources[@]}" 2>/dev/null |
        awk 'BEGIN { printf "| %-26s | %5s | %6s | %8s | %8s | %6s | %8s |\n", "file", "lines", "missed", "lines %", "branches", "missed", "branch %";
                     print "|---|---|---|---|---|---|---|" }
             NR > 2 && !/^-/ { printf "| %-26s | %5s | %6s | %8s | %8s | %6s | %8s |\n", $1, $8, $9, $10, $11, $12, $13 }'
    # Lines run 0 times, and conditions one of whose sides was never taken.
    # A template's branches come once per instantiation and per binary: a
    # side counts as taken when any of them took it.
    llvm-cov show "${objects[@]}" -instr-profile="$build/$run.profdata" -show-branches=count \
        -show-line-counts "${sources[@]}" 2>/dev/null |
        awk -v root="$PWD/" '
            /^\/.*:$/ { file = substr($0, 1, length($0) - 1); sub(root, "", file); next }
            /^ *[0-9]+\| *0\|/ {
                split($0, f, "|"); code = $0; sub(/^[^|]*\|[^|]*\|/, "", code)
                key = file ":" (f[1] + 0) ": not run: " code
                if (!(key in seen)) { seen[key] = 1; order[++n] = key }
                next
            }
            /Branch \(/ {
                match($0, /Branch \([0-9]+:[0-9]+\)/); where = substr($0, RSTART + 7, RLENGTH - 7)
                key = file ": condition " where
                if (!(key in branch)) { branch[key] = 1; order[++n] = key }
                if ($0 !~ /True: 0,/) wasTrue[key] = 1
                if ($0 !~ /False: 0\]/) wasFalse[key] = 1
            }
            END {
                for (i = 1; i <= n; ++i) {
                    key = order[i]
                    if (!(key in branch)) { print key; continue }
                    if (!(key in wasTrue) && !(key in wasFalse)) print key " never evaluated"
                    else if (!(key in wasTrue)) print key " never true"
                    else if (!(key in wasFalse)) print key " never false"
                }
            }' >"$build/not-reached-$run.txt"
    echo
    echo "Not reached by the $run ($(wc -l <"$build/not-reached-$run.txt") lines and branches):"
    sed 's/^/    /' "$build/not-reached-$run.txt"
done
