#!/usr/bin/env bash
# Writes the project's own sample TIFF files into samples/ (the copies from
# elsewhere stay as they are). Installs what is missing, as the build does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
ensure_packages "${TAGLENS_BUILD_PACKAGES[@]}" "${TAGLENS_TOOL_PACKAGES[@]}"
cmake --preset native --log-level=WARNING
cmake --build --preset native --target taglens_make_samples
build/native/tools/taglens_make_samples samples
echo "samples written to samples/"
