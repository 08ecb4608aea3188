#!/usr/bin/env bash
# Cross-builds TAGLENS.dll for 32-bit and 64-bit Windows and taglens.exe
# (32-bit) with mingw-w64 and runs their tests under Wine: for each width
# the behaviour suite, the loader test, the check of the DLL's export and
# import tables and the SDK zip tested as its users take it (tests/win32);
# for the tool its tests against taglens.exe, its JSON against the Linux
# build's, and its imports (tests/tool).
# Installs what is missing (Debian packages, as root or through sudo).
# Exits non-zero when a build or any test fails.
#   scripts/test-win32.sh [build|run [PRESET]]   both steps by default, each
#                        for both widths (win32, win64) or for one;
#                        scripts/test.sh runs the steps apart, beside other
#                        suites, and builds the Linux tool itself
# TAGLENS_BUILD_JOBS sets the builds' parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
step="${1:-all}"
case "$step" in all | build | run) ;; *) echo "usage: $0 [build|run [PRESET]]" >&2; exit 2 ;; esac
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
    # Both Windows builds before either suite: the SDK zip holds the files of
    # both. TAGLENS_BUILD_TOOLS=ON also for an x86 build folder configured
    # without the tool; the x64 build has none (its preset).
    for preset in ${2:-win32 win64}; do
        if [ "$preset" = win32 ]; then
            cmake --preset win32 -DTAGLENS_BUILD_TOOLS=ON
        else
            cmake --preset "$preset"
        fi
        cmake --build --preset "$preset" -j "$jobs"
    done
fi

# Each build's Wine prefix lives in its build folder; ctest passes the same
# settings to every program it starts (cmake/wine.cmake).
status=0
if [ "$step" != build ]; then
    for preset in ${2:-win32 win64}; do
        # (set -e does not hold inside a subshell on the left of ||: the
        # subshell passes ctest's status on itself.)
        (
            source "build/$preset/wine-environment.sh"
            suite_started=$SECONDS
            suite_status=0
            ctest --preset "$preset" -j "$(nproc)" || suite_status=$?
            echo "$preset suite: $((SECONDS - suite_started)) s (exit $suite_status)" >&2
            exit "$suite_status"
        ) || status=$?
        # Leave no Wine server behind (the suite's own stops at its end; one
        # that ctest did not reach, if ctest was cut short, is stopped here).
        WINEPREFIX="$PWD/build/$preset/wineprefix" wineserver -k 2>/dev/null || true
    done
fi

echo "Windows suites ($step): $((SECONDS - started)) s" >&2
exit "$status"
