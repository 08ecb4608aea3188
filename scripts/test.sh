#!/usr/bin/env bash
# Builds everything and runs every test suite. Installs what is missing
# first (scripts/bootstrap.sh all). Exits non-zero when any build or test
# fails, or when a suite's script is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh all

cmake --preset native
cmake --build --preset native -j "$(nproc)"
ctest --preset native -j "$(nproc)"

# Further suites, each with its own script: the Windows DLL under Wine,
# the sanitizer build, a short fuzz pass; then the packaging command.
for suite in scripts/test-win32.sh scripts/test-asan.sh scripts/fuzz-ci.sh scripts/package.sh; do
    if [ ! -f "$suite" ]; then
        echo "test.sh: the suite $suite is missing" >&2
        exit 1
    fi
    echo "== $suite"
    bash "$suite"
done
echo "all test suites passed"
