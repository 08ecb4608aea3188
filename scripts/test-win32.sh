#!/usr/bin/env bash
# Cross-builds TAGLENS.dll for 32-bit and 64-bit Windows and taglens.exe
# (32-bit) with mingw-w64 and runs their tests under Wine: for each width
# the behaviour suite, the loader test, the check of the DLL's export and
# import tables and the SDK zip tested as its users take it (tests/win32);
# for the tool its tests against taglens.exe, its JSON against the Linux
# build's, and its imports (tests/tool).
# Installs what is missing (Debian packages, as root or through sudo).
# Exits non-zero when a build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
bash scripts/bootstrap.sh build tool windows wine packaging

# The tool's Linux build, whose output taglens.exe must match.
cmake --preset native --log-level=WARNING
cmake --build --preset native -j "$(nproc)" --target taglens_tool

# Both Windows builds before either suite: the SDK zip holds the files of
# both. TAGLENS_BUILD_TOOLS=ON also for an x86 build folder configured
# without the tool; the x64 build has none (its preset).
cmake --preset win32 -DTAGLENS_BUILD_TOOLS=ON
cmake --build --preset win32 -j "$(nproc)"
cmake --preset win64
cmake --build --preset win64 -j "$(nproc)"

# Each build's Wine prefix lives in its build folder; ctest passes the same
# settings to every program it starts (cmake/wine.cmake).
status=0
for preset in win32 win64; do
    (
        source "build/$preset/wine-environment.sh"
        suite_started=$SECONDS
        ctest --preset "$preset" -j "$(nproc)"
        echo "$preset suite: $((SECONDS - suite_started)) s" >&2
    ) || status=$?
    # Leave no Wine server behind.
    WINEPREFIX="$PWD/build/$preset/wineprefix" wineserver --wait || true
done

echo "Windows suites: $((SECONDS - started)) s" >&2
exit "$status"
