#!/usr/bin/env bash
# Writes the project's own sample TIFF files into samples/ with the sample
# maker (samples/maker/); the copies from elsewhere stay as they are.
# Installs what is missing, as the build does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool
cmake --preset native --log-level=WARNING
cmake --build --preset native --target taglens_make_samples
build/native/taglens_make_samples samples
echo "samples written to samples/"
