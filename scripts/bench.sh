#!/usr/bin/env bash
# Runs the benchmarks and prints their tables: the library against libtiff
# and the system-call floor (Google Benchmark, bench/), then whole commands
# against whole commands (hyperfine). Installs what is missing. The
# workloads are made in build/native/bench/workloads, never committed.
#   scripts/bench.sh [Google Benchmark options, e.g. --benchmark_filter=size]
#   TAGLENS_BENCH_BATCHES_ONLY=1 scripts/bench.sh    the batch tables alone
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool peers bench

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)"

build=build/native
workloads="$build/bench/workloads"
mkdir -p "$workloads"

echo "## Machine"
echo
echo "- CPU: $(lscpu | sed -n 's/^Model name: *//p') ($(nproc) cores)"
echo "- Memory: $(free -h | awk '/^Mem:/ {print $2}')"
echo "- System: $(uname -sr), $(. /etc/os-release && echo "$PRETTY_NAME")"
echo "- Page cache: warm (every workload file is read once before timing)"
echo

# The library and whole single commands, left out with TAGLENS_BENCH_BATCHES_ONLY.
if [ -z "${TAGLENS_BENCH_BATCHES_ONLY:-}" ]; then
"$build/bench/taglens_bench" "$workloads" --benchmark_min_time=0.5 "$@"

# Whole commands on the same files, output to /dev/null, warm cache.
typical="$workloads/typical-25-entries.tif"
pages="$workloads/pages-1000.tif"
identify=$(command -v identify-im6.q16 || command -v identify)
for file in "$typical" "$pages"; do
    commands=()
    if [ -x "$build/taglens" ]; then
        commands+=("$build/taglens list $file" "$build/taglens size $file")
    else
        echo "(no $build/taglens: the whole-command table has no TAGLENS row)"
    fi
    commands+=("tiffinfo $file" "tiffdump $file" "exiftool $file" "$identify $file")
    echo
    echo "### Whole commands: $(basename "$file")"
    echo
    table="$(mktemp)"
    hyperfine --style none --warmup 3 --min-runs 20 -N --ignore-failure \
        --export-markdown "$table" "${commands[@]}" >/dev/null 2>&1
    cat "$table"
    rm -f "$table"
done

# taglens list of many pages against tiffdump on the same file, side by side
# in one hyperfine run per file; the ratios are mean times over tiffdump's
# (target for taglens list: at most 1.00), and the JSON listing's over the
# text listing's (target: at most 1.30). bench/list_pages.c, the linear
# pattern of docs/library.md printing with printf, shows what the exports cost apart
# from the tool's output.
if [ -x "$build/taglens" ]; then
    echo
    echo "### taglens list of many pages against tiffdump"
    echo
    echo "| Pages | taglens list | taglens list --json | C caller (bench/list_pages.c) | tiffdump | list / tiffdump | --json / tiffdump | --json / list | C caller / tiffdump | Target (list; --json / list) |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
    for pages in 1000 10000 100000; do
        file="$workloads/pages-$pages.tif"
        runs=10
        [ "$pages" -ge 100000 ] && runs=3
        result="$(mktemp)"
        hyperfine --style none --warmup 1 --runs "$runs" -N \
            --export-json "$result" \
            "$build/taglens list $file" "$build/taglens list --json $file" \
            "$build/bench/list_pages $file" "tiffdump $file" >/dev/null 2>&1
        jq -r --arg pages "$pages" '
            [.results[].mean] as [$text, $json, $caller, $dump]
            | def shown: if . >= 1 then "\(. * 100 | round / 100) s" else "\(. * 1000 | round) ms" end;
            def ratio: "\(. / $dump * 100 | round / 100)x";
            "| \($pages) | \($text | shown) | \($json | shown) | \($caller | shown) | \($dump | shown) | \($text | ratio) | \($json | ratio) | \($json / $text * 100 | round / 100)x | \($caller | ratio) | <= 1.00x; <= 1.30x |"' "$result"
        rm -f "$result"
    done
fi
fi  # TAGLENS_BENCH_BATCHES_ONLY

# Batches: the tool over many small files. 200,000 files of about 250 bytes
# (every 50th with a StripByteCounts past the end), a thousand to a folder:
# folders 000-099 are the 100,000-file batch, 000-019 the 20,000-file one,
# 000 the 1,000-file one.
batch="$workloads/batch"
"$build/bench/taglens_batch_files" "$batch" 200000
find "$batch" -type f -exec cat {} + >/dev/null
batch20k=("$batch"/0[01]*)
batch100k=("$batch"/0*)

# The tool as it was before: TAGLENS_BENCH_BEFORE (a revision, by default
# the commit before HEAD), built beside this one from its own sources, so
# that the batch figures come out before and after in one run.
before_revision=$(git rev-parse "${TAGLENS_BENCH_BEFORE:-HEAD~1}")
before="$build/bench/before"
if [ "$(cat "$before/revision" 2>/dev/null)" != "$before_revision" ]; then
    rm -rf "$before"
    mkdir -p "$before/source"
    git archive "$before_revision" | tar -x -C "$before/source"
    cmake -S "$before/source" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTAGLENS_BUILD_TESTS=OFF --log-level=WARNING >/dev/null
    cmake --build "$before/build" -j "$(nproc)" --target taglens_tool >/dev/null
    echo "$before_revision" >"$before/revision"
fi

# The best of 5 rounds for each command, in seconds, one a line. A round
# runs every command once, so that a spell of the machine's cores being
# taken by other work (the steal time of a virtual machine) falls on all of
# them alike rather than on one command's runs.
best_of_5() {
    local result round
    result="$(mktemp)"
    for round in 1 2 3 4 5 6; do
        hyperfine --style none --runs 1 -N --export-json "$result.$round" "$@" >/dev/null 2>&1
    done
    # Round 1 warms the caches and is left out.
    jq -rs '[.[] | [.results[].min]] | transpose | .[] | min' "$result".[2-6]
    rm -f "$result" "$result".*
}

# The time the machine's virtual cores waited for a real one (steal),
# in 1/100 s, from /proc/stat.
steal_ticks() { awk 'NR == 1 { print $9 }' /proc/stat; }

echo
echo "### Batches: worker processes (taglens size -r), before and after"
echo
echo "Before: $(git log -1 --format='%h %s' "$before_revision" | cut -c1-72)"
echo
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine slows the workers)"
steal_before=$(steal_ticks)
echo
if [ "$(nproc)" -lt 8 ]; then
    echo "(only $(nproc) cores: --jobs 8 against --jobs 1 needs 8 or more, skipped)"
else
    echo "| files | before --jobs 1 | before --jobs 8 | before ratio | after --jobs 1 | after --jobs 8 | after ratio | target |"
    echo "|---|---|---|---|---|---|---|---|"
    for files in 20000 100000 200000; do
        case $files in
            20000) folders=("${batch20k[@]}") ;;
            100000) folders=("${batch100k[@]}") ;;
            200000) folders=("$batch") ;;
        esac
        mapfile -t times < <(best_of_5 \
            "$before/build/taglens size -r --jobs 1 ${folders[*]}" "$before/build/taglens size -r --jobs 8 ${folders[*]}" \
            "$build/taglens size -r --jobs 1 ${folders[*]}" "$build/taglens size -r --jobs 8 ${folders[*]}")
        target=">= 5x"
        [ "$files" -ne 20000 ] && target="after --jobs 8 no slower than before"
        awk -v f="$files" -v b1="${times[0]}" -v b8="${times[1]}" -v a1="${times[2]}" -v a8="${times[3]}" -v t="$target" '
            function ms(s) { return sprintf("%.1f ms", s * 1000) }
            BEGIN { printf "| %d | %s | %s | %.2fx | %s | %s | %.2fx | %s |\n", f, ms(b1), ms(b8), b1 / b8, ms(a1), ms(a8), a1 / a8, t }'
    done
    echo
    echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg); steal time over the table: $(( ($(steal_ticks) - steal_before) * 10 )) ms of the cores (none on an idle host)"
fi

# Maximum resident set size of the whole run (the tool, and its largest
# worker), in KiB.
max_rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo
echo "### Batches: memory (taglens size, maximum resident set)"
echo
echo "| files | --jobs 1 | --jobs 8 |"
echo "|---|---|---|"
small_1=$(max_rss "$build/taglens" size -r --jobs 1 "$batch/000")
small_8=$(max_rss "$build/taglens" size -r --jobs 8 "$batch/000")
large_1=$(max_rss "$build/taglens" size -r --jobs 1 "${batch100k[@]}")
large_8=$(max_rss "$build/taglens" size -r --jobs 8 "${batch100k[@]}")
echo "| 1,000 | $small_1 KiB | $small_8 KiB |"
echo "| 100,000 | $large_1 KiB | $large_8 KiB |"
awk -v a="$small_1" -v b="$large_1" -v c="$small_8" -v d="$large_8" 'BEGIN {
    printf "\n100,000 files against 1,000: %.2fx (--jobs 1), %.2fx (--jobs 8) (target <= 2x)\n", b / a, d / c }'

echo
echo "### Batches: 200,000 files end to end (--recursive over the tree)"
echo
echo "| command | --jobs | time | max resident |"
echo "|---|---|---|---|"
# The tree was just written: --min-age 0, or fix would skip every file as
# possibly still being written.
for command in "size" "fix --dry-run --min-age 0"; do
    for jobs in 1 8; do
        # shellcheck disable=SC2086
        result=$(/usr/bin/time -f "%e s|%M KiB" "$build/taglens" $command -r --jobs "$jobs" "$batch" 2>&1 >/dev/null |
            tail -1)
        echo "| taglens $command | $jobs | ${result%%|*} | ${result##*|} |"
    done
done

# fix --dry-run against a real fix over the same tree: each pair runs on a
# fresh copy of the tree (every 50th file needs the repair), the dry run
# first, so both see the same files (the real run repairs them). The dry run works the outcome out
# without a copy and writes nothing; target: no slower than the real run.
echo
echo "### Batches: fix --dry-run against fix (200,000 files, --recursive)"
echo
echo "| --jobs | fix --dry-run | fix | dry run / real run | Target |"
echo "|---|---|---|---|---|"
fix_tree="$workloads/batch-fix"
for jobs in 1 8; do
    rm -rf "$fix_tree"
    cp -r "$batch" "$fix_tree"
    find "$fix_tree" -type f -exec cat {} + >/dev/null
    # An untimed dry run first: it changes nothing, and leaves the caches as
    # warm for the timed dry run as that leaves them for the real one.
    "$build/taglens" fix --dry-run --min-age 0 -r --jobs "$jobs" "$fix_tree" >/dev/null 2>&1
    dry=$(/usr/bin/time -f %e "$build/taglens" fix --dry-run --min-age 0 -r --jobs "$jobs" "$fix_tree" 2>&1 >/dev/null | tail -1)
    real=$(/usr/bin/time -f %e "$build/taglens" fix --min-age 0 -r --jobs "$jobs" "$fix_tree" 2>&1 >/dev/null | tail -1)
    awk -v j="$jobs" -v d="$dry" -v r="$real" 'BEGIN { printf "| %s | %.2f s | %.2f s | %.2fx | <= 1.00x |\n", j, d, r, d / r }'
done
rm -rf "$fix_tree"
