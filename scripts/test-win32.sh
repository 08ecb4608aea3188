#!/usr/bin/env bash
# Cross-builds TAGLENS.dll and taglens.exe for 32-bit Windows with
# mingw-w64 and runs their tests under Wine: the behaviour suite, the loader
# test, the check of the DLL's export and import tables, the SDK zip tested
# as its users take it, the tool's tests against taglens.exe, its JSON
# against the Linux build's, and its imports (tests/win32, tests/tool).
# Installs what is missing (Debian packages, as root or through sudo).
# Exits non-zero when the build or any test fails.
#   scripts/test-win32.sh [build|run]   both steps by default; scripts/test.sh
#                        runs them apart, beside other suites, and builds the
#                        Linux tool itself
# TAGLENS_BUILD_JOBS sets the build's parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
step="${1:-all}"
case "$step" in all | build | run) ;; *) echo "usage: $0 [build|run]" >&2; exit 2 ;; esac
jobs="${TAGLENS_BUILD_JOBS:-$(nproc)}"

if [ "$step" != run ]; then
    bash scripts/bootstrap.sh build tool windows wine packaging
fi
if [ "$step" = all ]; then
    # The tool's Linux build, whose output taglens.exe must match.
    cmake --preset native --log-level=WARNING
    cmake --build --preset native -j "$jobs" --target taglens_tool
fi
if [ "$step" != run ]; then
    # TAGLENS_BUILD_TOOLS=ON also for a build folder configured without the tool.
    cmake --preset win32 -DTAGLENS_BUILD_TOOLS=ON
    cmake --build --preset win32 -j "$jobs"
fi

status=0
if [ "$step" != build ]; then
    # The Wine prefix lives in the build folder; ctest passes the same settings
    # to every program it starts (cmake/wine.cmake).
    source build/win32/wine-environment.sh
    ctest --preset win32 -j "$(nproc)" || status=$?
    # Leave no Wine server behind.
    wineserver --wait || true
fi

echo "win32 suite ($step): $((SECONDS - started)) s" >&2
exit "$status"
