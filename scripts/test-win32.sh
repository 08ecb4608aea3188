#!/usr/bin/env bash
# Cross-builds TAGLENS.dll and taglens.exe for 32-bit Windows with
# mingw-w64 and runs their tests under Wine: the behaviour suite, the loader
# test, the check of the DLL's export and import tables, the SDK zip tested
# as its users take it, the tool's tests against taglens.exe, its JSON
# against the Linux build's, and its imports (tests/win32, tests/tool).
# Installs what is missing (Debian packages, as root or through sudo).
# Exits non-zero when the build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
bash scripts/bootstrap.sh build tool windows wine packaging

# The tool's Linux build, whose output taglens.exe must match.
cmake --preset native --log-level=WARNING
cmake --build --preset native -j "$(nproc)" --target taglens_tool

# TAGLENS_BUILD_TOOLS=ON also for a build folder configured without the tool.
cmake --preset win32 -DTAGLENS_BUILD_TOOLS=ON
cmake --build --preset win32 -j "$(nproc)"

# The Wine prefix lives in the build folder; ctest passes the same settings
# to every program it starts (cmake/wine.cmake).
source build/win32/wine-environment.sh
status=0
ctest --preset win32 -j "$(nproc)" || status=$?
# Leave no Wine server behind.
wineserver --wait || true

echo "win32 suite: $((SECONDS - started)) s" >&2
exit "$status"
