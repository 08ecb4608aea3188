#!/usr/bin/env bash
# The full soak: a million export calls (or as many as given) over the kept
# fuzz corpus, samples/ and tests/data/tiff-samples in one process, through libtaglens.so and,
# when the Windows build is there (scripts/test-win32.sh), through
# TAGLENS.dll under Wine. Fails when handles, heap in use or resident memory
# grew after the warm-up. Each test build runs a short soak as the test
# soak_short.
#   scripts/soak.sh [CALLS]
set -euo pipefail
cd "$(dirname "$0")/.."

calls="${1:-1000000}"
bash scripts/bootstrap.sh build tool
cmake --preset native >/dev/null
cmake --build --preset native --target taglens_soak
inputs=(fuzz/corpus samples tests/data/tiff-samples)

echo "== libtaglens.so"
build/native/soak/taglens_soak --calls "$calls" "${inputs[@]}"
if [ -f build/win32/build.ninja ] && command -v wine >/dev/null; then
    cmake --build --preset win32 --target taglens_soak
    source build/win32/wine-environment.sh
    echo "== TAGLENS.dll under Wine"
    wine build/win32/taglens_soak.exe --calls "$calls" "${inputs[@]}"
    wineserver --wait || true
fi
