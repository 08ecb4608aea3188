#!/usr/bin/env bash
# Installs the Debian packages the project needs, by group, and only those
# that are missing (as root, or through sudo). Every script that needs
# packages calls it first with the groups it uses: scripts/run.sh the
# first two, scripts/test.sh all of them.
#   bash scripts/bootstrap.sh GROUP...     e.g. build tool
#   bash scripts/bootstrap.sh all
set -euo pipefail

# build: the library and its tests. GoogleTest (gtest, gmock) for the
# native test programs; python3 runs the ctypes example's test.
build=(cmake ninja-build g++ make libgtest-dev libgmock-dev python3)

# tool: the libraries of the taglens program (command line, JSON,
# formatting), and help2man, which writes its manual page from its help.
tool=(libcli11-dev nlohmann-json3-dev libfmt-dev help2man)

# windows: the 32-bit and 64-bit Windows cross-builds of TAGLENS.dll and
# taglens.exe, and GoogleTest's sources, which their tests build with the
# cross compilers.
windows=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest)

# wine: running the Windows builds' tests (32-bit Wine, from Debian's i386
# architecture, which this script adds, and 64-bit Wine), and compiling and
# running C# callers of TAGLENS.dll (mono). Heavy: only the test command's
# path needs it.
wine=(wine wine32:i386 wine64 mono-mcs mono-runtime)

# sanitizers: clang with its sanitizer, libFuzzer and profile run times, and
# llvm's llvm-symbolizer, llvm-profdata and llvm-cov, for the asan, fuzz and
# coverage builds.
sanitizers=(clang libclang-rt-dev llvm)

# peers: the readers the differential tests and the benchmarks compare with:
# libtiff and its tools (tiffdump, tiffinfo), ImageMagick, exiftool and tifffile.
peers=(libtiff-dev libtiff-tools imagemagick libimage-exiftool-perl python3-tifffile)

# bench: Google Benchmark; hyperfine times whole commands side by side, jq
# reads its JSON, time measures the largest resident set.
bench=(libbenchmark-dev hyperfine jq time)

# packaging: dpkg-shlibdeps (dpkg-dev) and pkg-config for the Linux
# packages; llvm-dlltool (llvm), clang and lld-link for the Windows SDK's
# TAGLENS.lib and its MSVC-ABI test caller.
packaging=(dpkg-dev pkgconf llvm clang lld)

# checks: what tests of the tool's other outputs use: GNU parallel (the
# many-machines recipe), inotify-tools (watching what a run writes),
# python3-html5lib and python3-lxml (reading an HTML page), and chromium
# (that page in a browser). Heavy: only the test command's path needs it.
checks=(parallel inotify-tools python3-html5lib python3-lxml chromium)

all_groups=(build tool windows wine sanitizers peers bench packaging checks)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "bootstrap: run as root or install: ${*: -1}" >&2
        return 1
    fi
}

[ $# -gt 0 ] || { echo "usage: $0 GROUP... (${all_groups[*]}, or all)" >&2; exit 2; }
[ "$1" = all ] && set -- "${all_groups[@]}"

wanted=()
for group in "$@"; do
    case " ${all_groups[*]} " in
        *" $group "*) ;;
        *) echo "bootstrap: no group '$group' (${all_groups[*]}, or all)" >&2; exit 2 ;;
    esac
    declare -n packages="$group"
    wanted+=("${packages[@]}")
    unset -n packages
done

missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# 32-bit Wine's packages exist only once the i386 architecture is added.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "bootstrap: adding the i386 architecture" >&2
    as_root dpkg --add-architecture i386
fi
echo "bootstrap: installing ${missing[*]}" >&2
as_root apt-get update -qq >&2
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
