#!/usr/bin/env bash
# Builds the library (build/native/libtaglens.so) and the command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${TAGLENS_BUILD_PACKAGES[@]}" "${TAGLENS_TOOL_PACKAGES[@]}"
cmake --preset native
cmake --build --preset native -j "$(nproc)"
