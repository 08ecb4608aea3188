#!/usr/bin/env bash
# The first run: installs what is missing, builds the library and the
# taglens tool into build/native/, and lists a sample with it.
# Arguments, when given, go to taglens instead:
#   scripts/run.sh size samples/*.tif
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool
cmake --preset native --log-level=WARNING
cmake --build --preset native -j "$(nproc)"
if [ $# -eq 0 ]; then
    set -- list samples/scan.tif
fi
exec build/native/taglens "$@"
