#!/usr/bin/env bash
# `taglens map` of a file of 10,000 pages: the time to write the page, its
# size against the bound of 5 MB, and the time headless Chromium takes to
# load it beside the time it takes for the map of a one-strip file, in one
# run (the median of five of each).
#   bash bench/map-page.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/native}"
cmake --build "$build" --target taglens_tool >/dev/null
work="$build/bench-workloads/map"
mkdir -p "$work"
/usr/bin/python3 - "$work" <<'PYTHON'
import sys
sys.path.insert(0, "tests/tool")
import map_browser_test as fixtures
with open(sys.argv[1] + "/many-pages.tif", "wb") as f:
    f.write(fixtures.many_pages())
with open(sys.argv[1] + "/one-strip.tif", "wb") as f:
    f.write(fixtures.clean_single_strip())
PYTHON
/usr/bin/python3 - "$build/taglens" "$work" <<'PYTHON'
import os, shutil, statistics, subprocess, sys, tempfile, time
tool, work = sys.argv[1:3]

def median_seconds(command, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, capture_output=True)
        times.append(time.perf_counter() - start)
    return statistics.median(times)

def load_seconds(page):
    profile = tempfile.mkdtemp(prefix="taglens-bench-chromium-")
    try:
        command = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}", "--dump-dom"]
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        return median_seconds(command + ["file://" + os.path.abspath(page)])
    finally:
        shutil.rmtree(profile, ignore_errors=True)

rows = []
for name in ("one-strip", "many-pages"):
    tiff, page = f"{work}/{name}.tif", f"{work}/{name}.html"
    write = median_seconds([tool, "map", tiff, "-o", page])
    rows.append((name, os.path.getsize(tiff), write, os.path.getsize(page), load_seconds(page)))
print(f"{'file':<12} {'TIFF bytes':>12} {'map s':>8} {'page bytes':>12} {'load s':>8}")
for name, size, write, page, load in rows:
    print(f"{name:<12} {size:>12,} {write:>8.3f} {page:>12,} {load:>8.3f}")
many = rows[1]
print(f"page of 10,000 pages: {many[3] / 5e6:.2f} of the 5 MB bound; load {many[4]:.2f} s, "
      f"{many[4] / rows[0][4]:.2f}x the load of a one-strip map ({many[4] - rows[0][4]:.2f} s more than "
      f"the browser's own start and a small page)")
PYTHON
