#!/usr/bin/env bash
# The full soak: a million export calls (or as many as given) over the kept
# fuzz corpus and the samples in one process, through libtaglens.so and,
# when the Windows build is there (scripts/test-win32.sh), through
# TAGLENS.dll under Wine. Fails when handles, heap in use or resident memory
# grew after the warm-up. Each test build runs a short soak as the test
# soak_short.
#   scripts/soak.sh [CALLS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

calls="${1:-1000000}"
ensure_packages "${TAGLENS_BUILD_PACKAGES[@]}" "${TAGLENS_TOOL_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build --preset native --target taglens_soak
inputs=(fuzz/corpus samples)
[ -d ../shared/tiff-samples ] && inputs+=(../shared/tiff-samples)

echo "== libtaglens.so"
build/native/soak/taglens_soak --calls "$calls" "${inputs[@]}"
if [ -f build/win32/build.ninja ] && command -v wine >/dev/null; then
    cmake --build --preset win32 --target taglens_soak
    export WINEPREFIX="$PWD/build/win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    echo "== TAGLENS.dll under Wine"
    wine build/win32/taglens_soak.exe --calls "$calls" "${inputs[@]}"
    wineserver --wait || true
fi
