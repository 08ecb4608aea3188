#!/usr/bin/env bash
# Writes the release packages to build/packages/:
#   taglens-<version>-win32.zip      the Windows SDK (TAGLENS.dll for x86 and
#                                    x64, taglens.exe, import libraries,
#                                    headers, examples, README.txt, the
#                                    licence and the notices)
#   taglens-<version>-win32-debug.zip  their debug information
#   taglens-<version>-Linux.tar.gz   the Linux install tree
#   taglens_<version>_amd64.deb      the same as a Debian package
# It brings the native, win32 and win64 builds up to date first (the same builds
# the test command makes, so after it little is left to do) and installs
# what is missing (Debian packages, as root or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh build tool windows packaging

cmake --preset native
cmake --build --preset native -j "$(nproc)"
cmake --preset win32
cmake --build --preset win32 -j "$(nproc)"
# The zip takes the x64 files from this build (cmake/packaging.cmake).
cmake --preset win64
cmake --build --preset win64 -j "$(nproc)"

mkdir -p build/packages
rm -f build/packages/taglens-*-win32.zip build/packages/taglens-*-win32-debug.zip build/packages/taglens-*-Linux.tar.gz build/packages/taglens_*.deb
cpack --config build/native/CPackConfig.cmake -B build/packages
cpack --config build/win32/CPackConfig.cmake -B build/packages
rm -rf build/packages/_CPack_Packages
ls -l build/packages
