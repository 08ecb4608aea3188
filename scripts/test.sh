#!/usr/bin/env bash
# Builds everything and runs every test suite. Installs what is missing
# (Debian packages, as root or through sudo). Exits non-zero when any
# build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

# libtiff and its tools, and ImageMagick, are the peers of the differential test.
ensure_packages "${TAGLENS_BUILD_PACKAGES[@]}" "${TAGLENS_TOOL_PACKAGES[@]}" \
    libtiff-dev libtiff-tools imagemagick libbenchmark-dev "${TAGLENS_PACKAGING_PACKAGES[@]}"

cmake --preset native
cmake --build --preset native -j "$(nproc)"
ctest --preset native -j "$(nproc)"

# Further suites, each with its own script: the Windows DLL under Wine,
# the sanitizer build, a short fuzz pass; then the packaging command.
for suite in scripts/test-win32.sh scripts/test-asan.sh scripts/fuzz-ci.sh scripts/package.sh; do
    if [ -f "$suite" ]; then
        echo "== $suite"
        bash "$suite"
    fi
done
echo "all test suites passed"
