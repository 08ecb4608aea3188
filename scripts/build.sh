#!/usr/bin/env bash
# Builds the library (build/native/libtaglens.so) and the command-line tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool
cmake --preset native
cmake --build --preset native -j "$(nproc)"
