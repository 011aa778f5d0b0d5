#!/usr/bin/env bash
# Installs what the Windows cross builds and their Wine runs need on Debian 12
# (run as root): the mingw-w64 compilers, zlib for mingw, the tools to fetch and
# build Debian's libpng and libjpeg-turbo sources, and Wine with its 32-bit part
# (which needs the i386 architecture) plus Xvfb for the editor run.
#
#   install-deps.sh            everything
#   install-deps.sh --no-wine  only what building needs
set -euo pipefail

with_wine=1
[[ "${1:-}" == "--no-wine" ]] && with_wine=0

export DEBIAN_FRONTEND=noninteractive
need_update=0

# apt-get source needs deb-src entries. Debian 12 images carry deb822 files with
# "Types: deb" only: add the same archives as sources, once.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] || continue
        grep -q '^Types: *deb$' "$f" || continue
        sed -n '/^Types:/s/^Types: *deb$/Types: deb-src/;p' "$f" \
            > "/etc/apt/sources.list.d/orvanta-src-$(basename "$f")"
    done
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/orvanta-src.list
    fi
    need_update=1
fi

if [[ $with_wine == 1 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    need_update=1
fi

# A fresh image has no package lists at all.
if [[ $need_update == 1 || -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ]]; then
    apt-get update -q
fi

packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    libz-mingw-w64-dev
    dpkg-dev cmake ninja-build perl python3
)
if [[ $with_wine == 1 ]]; then
    packages+=(wine wine64 wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 xvfb xauth)
fi

apt-get install -y -q --no-install-recommends "${packages[@]}"
