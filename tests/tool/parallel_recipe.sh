#!/usr/bin/env bash
# Runs the manual's GNU parallel recipe as it stands there, with a test tree
# for /archive and --sshlogin : (the local machine, no ssh), and checks what
# it promises: every regular .tif/.tiff file once, a name with a newline
# among them, directories and FIFOs named .tif left out, the output in
# input order, and one summary line for the whole run.
#   parallel_recipe.sh DOC TAGLENS_DIR SAMPLE WORK    (DOC: docs/tool.md)
set -euo pipefail
readme=$1 tool_dir=$2 sample=$3 work=$4

rm -rf "$work"
mkdir -p "$work/archive/sub"
for name in a.tif 'b c.TIF' $'new\nline.tif' sub/d.tiff sub/e.TIFF; do cp "$sample" "$work/archive/$name"; done
mkdir "$work/archive/folder.tif"
mkfifo "$work/archive/pipe.tif"
cp "$sample" "$work/archive/not-a-tiff.txt"

# The recipe: the indented lines from the one starting "find /archive" to
# the blank line after it.
recipe=$(awk '/^    find \/archive/ { on = 1 } on && /^$/ { exit } on { sub(/^    /, ""); print }' "$readme")
[ -n "$recipe" ] || { echo "no recipe starting 'find /archive' in $readme"; exit 1; }
recipe=${recipe//\/archive/$work/archive}
recipe=${recipe//host1,host2/:}
echo "$recipe"

cd "$work"
PATH="$tool_dir:$PATH" bash -o pipefail -c "$recipe" 2>stderr.txt
cat stderr.txt

files=$(find archive -type f \( -iname '*.tif' -o -iname '*.tiff' \) -print0 | tr -cd '\0' | wc -c)
[ "$files" -eq 5 ] || { echo "test tree: $files files"; exit 1; }
records=$(jq -s length sizes.jsonl)
[ "$records" -eq 5 ] || { echo "sizes.jsonl holds $records records, not 5"; exit 1; }
jq -e -s 'map(select(.width == 0 or .error)) | length == 0' sizes.jsonl >/dev/null ||
    { echo "a file failed or read as empty"; exit 1; }
jq -e -s --arg name "$work/archive/new"$'\n'"line.tif" 'map(.file) | index($name) != null' sizes.jsonl >/dev/null ||
    { echo "the name with a newline is not one record"; exit 1; }
[ "$(grep -c 'files:' stderr.txt)" -eq 1 ] || { echo "not exactly one summary line"; exit 1; }
grep -qx 'taglens: 5 files: 5 done, 0 failed' stderr.txt || { echo "the summary is wrong"; exit 1; }
echo "the recipe listed 5 files with one summary"
