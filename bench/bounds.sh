#!/usr/bin/env bash
# The files built to be a listing's worst cases, in every form (ii, mm,
# ii-bigtiff, mm-bigtiff), against ordinary files of their form and size,
# in one run: time, peak memory and output bytes of
# `taglens list` in text, JSON and CSV, with the defaults. Each worst case
# stops at its bound (the entry bound with --max-entries 10 for the file of
# 28 bytes, whose one sub-IFD of 65,535 entries is within the defaults),
# and says which on stderr.
#   bash bench/bounds.sh [BUILD]   BUILD: build/native by default
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
folder="$build/bench/bounds"
mkdir -p "$folder"
"$build/bench/taglens_bounds_files" "$folder"

# measure FILE OPTIONS...: "seconds | peak MB | output bytes | stderr" of one run.
measure() {
    local file="$1" out err seconds kilobytes
    shift
    out=$(mktemp) err=$(mktemp)
    /usr/bin/time -f "%e %M" -o "$err.time" "$build/taglens" list "$@" "$file" >"$out" 2>"$err" || true
    read -r seconds kilobytes < <(tail -1 "$err.time")
    echo "$seconds s | $((kilobytes / 1024)) MB | $(wc -c <"$out") | $(tail -1 "$err" | sed 's/^taglens: [^:]*: //')"
    rm -f "$out" "$err" "$err.time"
}

echo "| File | Form | Bytes | Output | Time | Peak memory | Output bytes | Stderr | Ordinary file: time | Peak memory | Output bytes | Stderr |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for name in sub-ifd-past-the-end 4096-sub-ifd-pointers 4096-sub-ifds-over-one-text 3-ifds-sharing-one-table \
    2000-ascii-values-of-nuls; do
    for form in ii mm ii-bigtiff mm-bigtiff; do
        file="$folder/$name-$form.tif"
        bound=()
        [ "$name" = sub-ifd-past-the-end ] && bound=(--max-entries 10)
        for style in text --json --csv; do
            options=("${bound[@]}")
            [ "$style" != text ] && options+=("$style")
            hostile=$(measure "$file" "${options[@]}")
            ordinary=$(measure "$folder/$name-$form-ordinary.tif" "${options[@]}")
            echo "| $name | $form | $(wc -c <"$file") | $style ${bound[*]} | $hostile | $ordinary |"
        done
    done
done
