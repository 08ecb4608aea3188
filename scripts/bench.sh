#!/usr/bin/env bash
# Runs the benchmarks and prints their tables: the library against libtiff
# and the system-call floor (Google Benchmark, bench/), then whole commands
# against whole commands (hyperfine). Installs what is missing. The
# workloads are made in build/native/bench/workloads, never committed.
#   scripts/bench.sh [Google Benchmark options, e.g. --benchmark_filter=size]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

ensure_packages "${TAGLENS_BUILD_PACKAGES[@]}" "${TAGLENS_TOOL_PACKAGES[@]}" \
    libbenchmark-dev libtiff-dev libtiff-tools imagemagick hyperfine libimage-exiftool-perl jq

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
# (target for taglens list: at most 1.00). bench/list_pages.c, the README's
# linear pattern printing with printf, shows what the exports cost apart
# from the tool's output.
if [ -x "$build/taglens" ]; then
    echo
    echo "### taglens list of many pages against tiffdump"
    echo
    echo "| Pages | taglens list | taglens list --json | C caller (bench/list_pages.c) | tiffdump | list / tiffdump | --json / tiffdump | C caller / tiffdump | Target (list) |"
    echo "|---|---|---|---|---|---|---|---|---|"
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
            "| \($pages) | \($text | shown) | \($json | shown) | \($caller | shown) | \($dump | shown) | \($text | ratio) | \($json | ratio) | \($caller | ratio) | <= 1.00x |"' "$result"
        rm -f "$result"
    done
fi
