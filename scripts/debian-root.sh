#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
# Makes and enters throwaway Debian roots, in which builds for another release run and
# in which the packages are installed and removed, so that none of it touches this
# machine's own packages or data. Needs root.
#
#   scripts/debian-root.sh make RELEASE KIND DIR     a fresh root at DIR (replacing DIR)
#   scripts/debian-root.sh run DIR [NAME=VALUE...] -- COMMAND [ARG...]
#                                                    runs COMMAND inside DIR, in this tree
#   scripts/debian-root.sh remove DIR
#
# RELEASE is bookworm (Debian 12) or trixie (Debian 13). KIND is "base", Debian's apt
# variant as mmdebstrap makes it; "build", which adds what scripts/install-dependencies.sh
# --tests installs; or "package", which adds only the Build-Depends of debian/control,
# build-essential and lintian. Each root is made once from the Debian mirror that this
# machine's apt sources name, packed under ${XDG_CACHE_HOME:-~/.cache}/mirelo/roots/ with
# a key that hashes its package list and sources, and unpacked for each use; a root whose
# key changed is made anew, and one that cannot be made fails the command with the reason.
#
# COMMAND runs in the tree's own directory, which is bound at the same path, with a
# clean environment but for the NAME=VALUE pairs, CI, CMAKE_BUILD_PARALLEL_LEVEL,
# CTEST_PARALLEL_LEVEL and MIRELO_THROWAWAY_ROOT=1. It gets mount and process namespaces
# of its own: whichever way it ends, the mounts of /proc, /dev, /sys, the tree and the
# cache go with it, and so does every process it left running.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache_home="${XDG_CACHE_HOME:-$HOME/.cache}"
cache="$cache_home/mirelo/roots"

usage() {
    echo "usage: $0 make RELEASE base|build|package DIR | run DIR [NAME=VALUE...] -- COMMAND [ARG...] | remove DIR" >&2
    exit 2
}
fail() {
    echo "debian-root: $*" >&2
    exit 1
}
# Installs what making and unpacking roots takes (mmdebstrap, zstd) when $1 is missing.
need() {
    command -v "$1" >/dev/null || "$root/scripts/install-dependencies.sh" --roots >&2
}

# The deb lines of a root of release $1: the main archive, its updates and the security
# archive, at the addresses this machine's apt sources give for its own release.
sources_of() {
    local release=$1 host files
    host=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    # "URI SUITE" for each suite that the one-line and the deb822 sources enable.
    local entries
    entries=$(for file in "${files[@]}"; do
        [[ -f "$file" ]] || continue
        if [[ "$file" == *.sources ]]; then
            awk 'BEGIN { RS = ""; FS = "\n" }
                 { uris = ""; suites = ""; types = ""; enabled = "yes"
                   for (i = 1; i <= NF; i++) {
                       if ($i ~ /^URIs:/) uris = substr($i, 6)
                       else if ($i ~ /^Suites:/) suites = substr($i, 8)
                       else if ($i ~ /^Types:/) types = substr($i, 7)
                       else if ($i ~ /^Enabled:/) enabled = substr($i, 9)
                   }
                   if (types !~ /(^| )deb( |$)/ || enabled ~ /no/) next
                   n = split(uris, u, " "); m = split(suites, s, " ")
                   for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print u[a], s[b] }' "$file"
        else
            awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } print $i, $(i + 1) }' "$file"
        fi
    done)
    local mirror security
    mirror=$(awk -v suite="$host" '$2 == suite { print $1; exit }' <<<"$entries")
    security=$(awk -v suite="$host-security" '$2 == suite { print $1; exit }' <<<"$entries")
    [[ -n "$mirror" ]] || fail "this machine's apt sources name no Debian mirror for its own release '$host'"
    echo "deb $mirror $release main"
    echo "deb $mirror $release-updates main"
    [[ -z "$security" ]] || echo "deb $security $release-security main"
}

# What a root of kind $1 holds beyond the base, as the list its key hashes (for release
# $2) and as the command that installs it (in the tree's directory).
contents_of() {
    case "$1" in
        base) ;;
        build) "$root/scripts/install-dependencies.sh" --list --release "$2" --tests ;;
        package)
            awk '/^Build-Depends:/ { on = 1 } on && !/^Build-Depends:/ && !/^[ \t]/ { on = 0 } on' \
                "$root/debian/control" ;;
    esac
}
setup_of() {
    case "$1" in
        build) echo "scripts/install-dependencies.sh --tests" ;;
        package)
            echo "export DEBIAN_FRONTEND=noninteractive &&
                  apt-get install -y -qq --no-install-recommends build-essential lintian &&
                  apt-get build-dep -y -qq --no-install-recommends ." ;;
    esac
}

# The cached tarball of root kind $2 of release $1, made when missing.
tarball_of() {
    local release=$1 kind=$2 sources key contents
    sources=$(sources_of "$release")
    contents=$(contents_of "$kind" "$release")
    key=$(printf '%s\n' "$kind" "$sources" "$contents" | sha256sum | cut -c1-16)
    local tarball="$cache/$release-$kind-$key.tar.zst" partial="$cache/$release-$kind-$key.partial.tar.zst"
    mkdir -p "$cache"
    # One run makes it, others on the same machine wait for it.
    exec {lock}>"$cache/$release-$kind.lock"
    flock "$lock"
    if [[ ! -f "$tarball" ]]; then
        rm -f "$cache/$release-$kind-"*.tar.zst
        make_tarball "$release" "$kind" "$sources" "$partial" ||
            { rm -f "$partial"; fail "cannot make the $kind root of $release (see above)"; }
        mv "$partial" "$tarball"
    fi
    exec {lock}>&-
    echo "$tarball"
}

make_tarball() {
    local release=$1 kind=$2 sources=$3 output=$4
    echo "debian-root: making the $kind root of $release" >&2
    if [[ "$kind" == base ]]; then
        need mmdebstrap
        local lines=()
        mapfile -t lines <<<"$sources"
        # Services that packages install are never started inside a root.
        local hook='printf "#!/bin/sh\nexit 101\n" > "$1/usr/sbin/policy-rc.d"; chmod 755 "$1/usr/sbin/policy-rc.d"'
        mmdebstrap --quiet --mode=root --variant=apt --customize-hook="$hook" \
            "$release" "$output" "${lines[@]}" >&2 || return 1
    else
        local base work
        base=$(tarball_of "$release" base) || return 1
        work=$(mktemp -d "$cache/$release-$kind.XXXXXX")
        unpack "$base" "$work/root" &&
            run_in "$work/root" -- sh -c "apt-get update -qq && $(setup_of "$kind") &&
                apt-get autoclean -qq && rm -rf /var/lib/apt/lists/*" >&2 &&
            tar -C "$work/root" --numeric-owner -I "zstd -T0" -cpf "$output" . ||
            { rm -rf "$work"; return 1; }
        rm -rf "$work"
    fi
}

unpack() {
    local tarball=$1 dir=$2
    need zstd
    refuse_mounted "$dir"
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -C "$dir" --numeric-owner --zstd -xpf "$tarball"
}

# Removing a directory that something is mounted under would remove what is mounted.
refuse_mounted() {
    local dir
    dir=$(realpath -m "$1")
    local below='$5 == dir || index($5, dir "/") == 1 { found = 1 } END { exit !found }'
    if awk -v dir="$dir" "$below" /proc/self/mountinfo; then
        fail "something is mounted under $dir; not touching it"
    fi
}

run_in() {
    local dir
    dir=$(realpath "$1")
    shift
    # The scripts that install and purge packages check MIRELO_THROWAWAY_ROOT; roots made
    # from inside this one find the same cache.
    local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
                       MIRELO_THROWAWAY_ROOT=1 "XDG_CACHE_HOME=$cache_home")
    local name
    for name in CI CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL; do
        [[ -z "${!name:-}" ]] || environment+=("$name=${!name}")
    done
    while (( $# )) && [[ "$1" != -- ]]; do
        [[ "$1" == *=* ]] || usage
        environment+=("$1")
        shift
    done
    (( $# >= 2 )) || usage
    shift
    [[ -x "$dir/bin/sh" ]] || fail "$dir is no Debian root"
    # The packages' downloads are kept per release, so that a fresh root fetches each once.
    local release archives
    release=$(. "$dir/etc/os-release" && echo "$VERSION_CODENAME")
    archives="$cache/archives/$release"
    mkdir -p "$archives/partial" "$dir$root" "$dir$cache"
    rm -f "$dir/etc/resolv.conf"
    [[ ! -f /etc/resolv.conf ]] || cp /etc/resolv.conf "$dir/etc/resolv.conf"
    unshare --mount --pid --fork --kill-child --propagation private -- bash -c '
        set -e
        dir=$1 tree=$2 cache=$3 archives=$4
        shift 4
        # A mount point of its own, so that a root made from inside this one can be entered too.
        mount --bind "$dir" "$dir"
        mount -t proc proc "$dir/proc"
        mount --rbind /dev "$dir/dev"
        mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dir/dev/shm"
        mount --rbind /sys "$dir/sys"
        mount --bind "$tree" "$dir$tree"
        mount --bind "$cache" "$dir$cache"
        mount --bind "$archives" "$dir/var/cache/apt/archives"
        exec chroot "$dir" /usr/bin/env -i "$@"' \
        run "$dir" "$root" "$cache" "$archives" "${environment[@]}" \
        /bin/sh -c 'cd "$0" && exec "$@"' "$root" "$@"
}

[[ $(id -u) -eq 0 ]] || fail "needs root (it mounts and enters roots)"
case "${1:-}" in
    make)
        [[ $# -eq 4 && "$2" =~ ^(bookworm|trixie)$ && "$3" =~ ^(base|build|package)$ ]] || usage
        tarball=$(tarball_of "$2" "$3")
        unpack "$tarball" "$4"
        ;;
    run)
        [[ $# -ge 4 ]] || usage
        shift
        run_in "$@"
        ;;
    remove)
        [[ $# -eq 2 ]] || usage
        refuse_mounted "$2"
        rm -rf "$2"
        ;;
    *) usage ;;
esac
