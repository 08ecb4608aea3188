#!/usr/bin/env bash
# `taglens check` over 20,000 small files, side by side in one run with
# `taglens list` over the same files (target: check at most 1.5x list) and
# with `exiftool -validate -r` over the same tree (target: check at least
# 40x faster). One process each, warm page cache. Prints the times and the
# two ratios.
#   bash bench/check-speed.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool peers bench
build="${1:-build/native}"
cmake --build "$build" --target taglens_tool taglens_batch_files >/dev/null

tree="$build/bench/workloads/check-20000"
"$build/bench/taglens_batch_files" "$tree" 20000
find "$tree" -type f -exec cat {} + >/dev/null

csv="$(mktemp)"
trap 'rm -f "$csv"' EXIT
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# exiftool takes minutes over the tree: one run of it, five of the others.
hyperfine --style basic --warmup 1 --runs 5 -N --ignore-failure --export-csv "$csv.taglens" \
    -n "taglens list -r" "$build/taglens list -r $tree" \
    -n "taglens check -r" "$build/taglens check -r $tree"
hyperfine --style basic --runs 1 -N --ignore-failure --export-csv "$csv.exiftool" \
    -n "exiftool -validate -r" "exiftool -q -q -validate -warning -a -r $tree"
awk -F, 'FNR == 1 {next} {mean[$1] = $2}
    END {
        list = mean["taglens list -r"]; check = mean["taglens check -r"]; exif = mean["exiftool -validate -r"]
        printf "\n| command | mean time |\n|---|---|\n"
        printf "| taglens list -r | %.3f s |\n| taglens check -r | %.3f s |\n| exiftool -validate -r | %.2f s |\n", list, check, exif
        printf "\ncheck against list: %.2fx (target <= 1.5x)\n", check / list
        printf "exiftool -validate against check: %.0fx faster (target >= 40x)\n", exif / check
    }' "$csv.taglens" "$csv.exiftool"
rm -f "$csv.taglens" "$csv.exiftool"
