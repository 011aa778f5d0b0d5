#!/usr/bin/env bash
# Builds static libpng and libjpeg for mingw-w64 from Debian's own source
# packages (Debian's JUCE leaves its bundled copies out), with Debian's patches.
#
#   build-image-libs.sh TRIPLET CACHE_DIR
#
# Sources are fetched once into CACHE_DIR/src (needs deb-src entries, see
# install-deps.sh); each triplet is installed to CACHE_DIR/TRIPLET and rebuilt
# only when that folder's stamp is missing or older than this script.
set -euo pipefail

triplet=${1:?triplet, e.g. x86_64-w64-mingw32}
cache=$(mkdir -p "${2:?cache folder}" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
prefix="$cache/$triplet"
stamp="$prefix/.orvanta-built"
jobs=${ORVANTA_JOBS:-8}

if [[ -f "$stamp" && "$stamp" -nt "$0" ]]; then
    echo "image libraries for $triplet: cached in $prefix"
    exit 0
fi

# fetch SOURCE_PACKAGE: unpacks the newest version that can be downloaded into
# CACHE_DIR/src/SOURCE_PACKAGE (a security update may be listed before its files
# reach the mirror, so older listed versions are tried in turn).
fetch() {
    local pkg=$1 dir="$cache/src/$1"
    [[ -f "$dir/.unpacked" ]] && return 0
    mkdir -p "$cache/src/download-$pkg"
    local versions
    versions=$(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u |
        sort -r -V)
    if [[ -z "$versions" ]]; then
        echo "build-image-libs: no source package $pkg (deb-src entries missing?)" >&2
        exit 1
    fi
    local v
    for v in $versions; do
        if (cd "$cache/src/download-$pkg" && rm -f ./*.dsc &&
            apt-get source -q --download-only "$pkg=$v" >/dev/null 2>&1); then
            rm -rf "$dir"
            dpkg-source -x "$cache/src/download-$pkg"/*.dsc "$dir" >/dev/null
            echo "$v" > "$dir/.unpacked"
            echo "source $pkg $v"
            return 0
        fi
        echo "build-image-libs: $pkg $v could not be downloaded, trying an older one" >&2
    done
    echo "build-image-libs: no version of $pkg could be downloaded" >&2
    exit 1
}

fetch libpng1.6
fetch libjpeg-turbo

sysroot=/usr/$triplet
common=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$here/../../cmake/toolchains/mingw-${triplet%%-*}.cmake"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)
# The 32-bit libraries get SSE2 arithmetic like everything else on i686.
if [[ $triplet == i686-* ]]; then
    common+=(-DCMAKE_C_FLAGS="-msse2 -mfpmath=sse")
fi

rm -rf "$prefix" "$cache/build-$triplet"
mkdir -p "$cache/build-$triplet"

cmake -S "$cache/src/libpng1.6" -B "$cache/build-$triplet/png" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a" \
    >"$cache/build-$triplet/png.log"
cmake --build "$cache/build-$triplet/png" -j"$jobs" >>"$cache/build-$triplet/png.log"
cmake --install "$cache/build-$triplet/png" >>"$cache/build-$triplet/png.log"

# No SIMD: it needs nasm and buys nothing for the few small images decoded.
cmake -S "$cache/src/libjpeg-turbo" -B "$cache/build-$triplet/jpeg" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    >"$cache/build-$triplet/jpeg.log"
cmake --build "$cache/build-$triplet/jpeg" -j"$jobs" >>"$cache/build-$triplet/jpeg.log"
cmake --install "$cache/build-$triplet/jpeg" >>"$cache/build-$triplet/jpeg.log"

# JUCE compiles its JPEG loader with JPEG_INTERNALS, which needs jpegint.h.
cp "$cache/src/libjpeg-turbo/jpegint.h" "$prefix/include/"

# JUCE includes jpeglib.h inside a namespace of its own and then names
# that namespace's 'boolean'. jconfig.h skips its typedef when windows.h (through
# rpcndr.h) came first, which leaves the namespace without one: always declare
# it (the same type as rpcndr.h's, so the two agree).
jconfig="$prefix/include/jconfig.h"
if ! grep -q '^#ifndef __RPCNDR_H__' "$jconfig"; then
    echo "build-image-libs: unexpected jconfig.h, no rpcndr guard found" >&2
    exit 1
fi
perl -0pi -e 's/#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif/$1/' "$jconfig"
grep -q '^typedef unsigned char boolean;' "$jconfig"

for lib in libpng16.a libjpeg.a; do
    if [[ ! -f "$prefix/lib/$lib" ]]; then
        echo "build-image-libs: $lib was not installed" >&2
        exit 1
    fi
done
touch "$stamp"
echo "image libraries for $triplet: built in $prefix"
