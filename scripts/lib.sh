# Shared helpers for the project's scripts. Source it; it defines functions only.

# ensure_packages PKG...: installs the Debian packages that are missing.
# As root it uses apt-get directly; otherwise sudo when there is one.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
            echo "missing packages: ${missing[*]} (run as root or install them)" >&2
            return 1
        fi
    fi
    echo "installing: ${missing[*]}" >&2
    if [ -z "${TAGLENS_APT_UPDATED:-}" ]; then
        "${sudo[@]}" apt-get update -qq >&2 || return 1
        export TAGLENS_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# The packages every build needs.
TAGLENS_BUILD_PACKAGES=(cmake ninja-build g++ make libgtest-dev libgmock-dev)
# The command-line tool's build dependencies.
TAGLENS_TOOL_PACKAGES=(libcli11-dev nlohmann-json3-dev libfmt-dev)
# What making and testing the packages needs: dpkg-shlibdeps (dpkg-dev) and
# pkg-config for the Linux ones; llvm-dlltool (llvm), clang and lld-link for
# the Windows SDK's TAGLENS.lib and the MSVC-ABI test caller; mcs and mono
# for the check of the SDK's C# example.
TAGLENS_PACKAGING_PACKAGES=(dpkg-dev pkgconf llvm clang lld mono-mcs mono-runtime)
