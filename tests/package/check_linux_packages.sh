#!/usr/bin/env bash
# The Linux install and packages, used the way their users use them. ctest
# runs one check per test (tests/package/CMakeLists.txt):
#   make DIR BUILD CPACK          cpack's tarball and .deb into DIR, and
#                                 cmake --install into DIR/prefix
#   find-package DIR SOURCE FILE  tests/consumer configured against the
#                                 prefix with find_package, built, run on FILE
#   pkg-config DIR SOURCE FILE    the same source built with pkg-config, run
#   soname DIR                    the installed library's SONAME
#   contents DIR LIST             dpkg-deb -c, and the tarball's listing,
#                                 hold exactly the files of LIST; the
#                                 .deb's dependencies are computed (libc6)
#                                 and hold nothing the tool carries inside
#                                 (libstdc++, libgcc, libfmt)
#   deb-tool DIR VERSION FILE     the .deb unpacked with dpkg-deb -x (nothing
#                                 installed system-wide), its taglens run
#   shell-kit DIR                 the manual and the bash completion, in
#                                 the installed prefix and in the .deb:
#                                 the manual names every command and
#                                 option of the help, the completion offers
#                                 the commands and a command's options
#   copyright DIR LICENSE         the .deb's and the tarball's
#                                 share/doc/taglens/copyright: Debian's
#                                 machine-readable form, its licence text
#                                 that of LICENSE
# The consumer prints one line, which ctest matches.
set -euo pipefail
check=$1
dir=$2
shift 2

case "$check" in
make)
    build=$1 cpack=$2
    rm -rf "$dir"
    "$cpack" -G "TGZ;DEB" --config "$build/CPackConfig.cmake" -B "$dir"
    cmake --install "$build" --prefix "$dir/prefix"
    ;;
find-package)
    source=$1 file=$2
    cmake -S "$source" -B "$dir/consumer-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$dir/prefix" -DCMAKE_BUILD_TYPE=Release
    cmake --build "$dir/consumer-cmake"
    # find_package's imported target carries the library's full path, so
    # the program finds it without LD_LIBRARY_PATH.
    "$dir/consumer-cmake/consumer" "$file"
    ;;
pkg-config)
    source=$1 file=$2
    mkdir -p "$dir/consumer-pkg-config"
    read -r -a flags <<<"$(PKG_CONFIG_PATH="$dir/prefix/lib/pkgconfig" pkg-config --cflags --libs taglens)"
    echo "pkg-config --cflags --libs taglens: ${flags[*]}"
    cc -Wall -Wextra -Werror "$source/consumer.c" "${flags[@]}" -o "$dir/consumer-pkg-config/consumer"
    LD_LIBRARY_PATH="$dir/prefix/lib" "$dir/consumer-pkg-config/consumer" "$file"
    ;;
soname)
    readelf -d "$dir/prefix/lib/libtaglens.so.1" | grep -F 'Library soname: [libtaglens.so.1]'
    test "$(readlink "$dir/prefix/lib/libtaglens.so")" = libtaglens.so.1
    ;;
contents)
    expected=$(tr ';' '\n' <<<"$1" | sort)
    # Files and links, without the folders; a link as "path -> target".
    deb=$(dpkg-deb -c "$dir"/taglens_*_amd64.deb | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
        sed 's|^\./usr/||' | sort)
    tarball=$(tar tzvf "$dir"/taglens-*-Linux.tar.gz | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
        sed 's|^taglens-[^/]*-Linux/||' | sort)
    status=0
    if [ "$deb" != "$expected" ]; then
        echo "the .deb holds:"; echo "$deb"; status=1
    fi
    if [ "$tarball" != "$expected" ]; then
        echo "the tarball holds:"; echo "$tarball"; status=1
    fi
    [ $status -eq 0 ] || { echo "expected:"; echo "$expected"; exit 1; }
    echo "$deb"
    # Computed by dpkg-shlibdeps: libc, and not what the tool links in.
    depends=$(dpkg-deb -f "$dir"/taglens_*_amd64.deb Depends)
    echo "Depends: $depends"
    if ! grep -q libc6 <<<"$depends"; then
        echo "libc6 is not among the dependencies"
        exit 1
    fi
    if grep -qx bin/taglens <<<"$expected" && grep -Eq 'libstdc|libgcc|libfmt' <<<"$depends"; then
        echo "the dependencies name a library the tool carries inside"
        exit 1
    fi
    ;;
deb-tool)
    version=$1 file=$2
    root="$dir/deb-root"
    rm -rf "$root"
    dpkg-deb -x "$dir"/taglens_*_amd64.deb "$root"
    # The tool must take the library from the unpacked tree, through its
    # RUNPATH, not from anywhere else.
    found=$(env -u LD_LIBRARY_PATH ldd "$root/usr/bin/taglens" | awk '$1 == "libtaglens.so.1" { print $3 }')
    test "$(realpath "$found")" = "$(realpath "$root/usr/lib/libtaglens.so.1")" ||
        { echo "taglens loads libtaglens.so.1 from '$found'"; exit 1; }
    printed=$(env -u LD_LIBRARY_PATH "$root/usr/bin/taglens" --version)
    echo "$printed"
    grep -qwF "$version" <<<"$printed" || { echo "taglens --version does not print $version"; exit 1; }
    env -u LD_LIBRARY_PATH "$root/usr/bin/taglens" size "$file"
    ;;
shell-kit)
    root="$dir/shell-kit-deb"
    rm -rf "$root"
    dpkg-deb -x "$dir"/taglens_*_amd64.deb "$root"
    for tree in "$dir/prefix" "$root/usr"; do
        man=$tree/share/man/man1/taglens.1.gz
        completion=$tree/share/bash-completion/completions/taglens
        program=$tree/bin/taglens
        [ -f "$man" ] || { echo "no manual in $tree"; exit 1; }
        [ -f "$completion" ] || { echo "no bash completion in $tree"; exit 1; }
        page=$(zcat "$man" | MANWIDTH=200 man -l - 2>/dev/null | col -b)
        grep -q '^NAME' <<<"$page" || { echo "$man does not render"; exit 1; }
        for command in list size fix; do
            for option in $(LD_LIBRARY_PATH="$tree/lib" "$program" "$command" --help | grep -oE '^  (-[A-Za-z0-9],)?--[a-z0-9-]+' | sed 's/^ *//; s/^-.,//'); do
                grep -qF -- "$option" <<<"$page" || { echo "the manual lacks $command $option"; exit 1; }
            done
            grep -qF "taglens $command" <<<"$page" || { echo "the manual lacks taglens $command"; exit 1; }
        done
        # The completion as bash runs it: the commands after "taglens ", a
        # command's options after "taglens fix --".
        offered=$(LD_LIBRARY_PATH="$tree/lib" PATH="$tree/bin:$PATH" bash -c '
            source "$1"
            COMP_WORDS=(taglens ""); COMP_CWORD=1; _taglens; echo "${COMPREPLY[*]}"
            COMP_WORDS=(taglens fix --); COMP_CWORD=2; _taglens; echo "${COMPREPLY[*]}"' _ "$completion")
        echo "$tree: $offered"
        for word in list size fix --dry-run --quiet --csv --files-from; do
            grep -qw -- "$word" <<<"$offered" || { echo "the completion does not offer $word"; exit 1; }
        done
    done
    ;;
copyright)
    licence=$1
    deb=$(dpkg-deb --fsys-tarfile "$dir"/taglens_*_amd64.deb | tar -xO ./usr/share/doc/taglens/copyright)
    tarball=$(tar -xzOf "$dir"/taglens-*-Linux.tar.gz --wildcards '*/share/doc/taglens/copyright')
    [ "$deb" = "$tarball" ] || { echo "the .deb and the tarball hold different copyright files"; exit 1; }
    echo "$deb"
    head -n 1 <<<"$deb" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        { echo "not Debian's machine-readable format"; exit 1; }
    grep -qx 'Files: \*' <<<"$deb" || { echo "no Files: * paragraph"; exit 1; }
    grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$licence")" <<<"$deb" ||
        { echo "the Copyright field is not LICENSE's holder"; exit 1; }
    # The text after "License: Expat", one space in, "." for an empty line,
    # up to the blank line that ends the paragraph.
    text=$(sed -n '/^License: Expat$/,/^$/p' <<<"$deb" | sed '/^$/d' | tail -n +2 | sed 's/^ //; s/^\.$//')
    [ "$text" = "$(sed -n '/^Permission is hereby granted/,$p' "$licence")" ] ||
        { echo "the licence text differs from LICENSE"; exit 1; }
    ;;
*)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
