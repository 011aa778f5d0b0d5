#!/usr/bin/env bash
# Cross-builds the project for Windows with mingw-w64 (packages from install-deps.sh).
#
#   build.sh x86_64|i686 [extra cmake arguments]
#
# x86_64 (build-win64): the VST3 plug-in, the check host and the unit tests.
# i686   (build-win32): the VST2 plug-in, the check host and the unit tests.
# libpng and libjpeg are cross-built once into build-windeps/ and reused.
set -euo pipefail
cd "$(dirname "$0")/../.."

arch=${1:?x86_64 or i686}
shift
case "$arch" in
    x86_64) build=build-win64 ;;
    i686) build=build-win32 ;;
    *) echo "build.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
triplet=$arch-w64-mingw32
# At most 8 compilers at once: a JUCE module's translation unit needs up to 2 GB to compile.
jobs=${ORVANTA_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

ORVANTA_JOBS=$jobs bash scripts/windows/build-image-libs.sh "$triplet" build-windeps

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-$arch.cmake" \
    -DORVANTA_WINDOWS_DEPS_DIR="$PWD/build-windeps/$triplet" \
    -DORVANTA_BUILD_TESTS=ON \
    -DORVANTA_BUILD_TOOLS=ON \
    -DORVANTA_BUILD_BENCH=OFF \
    -DORVANTA_BUILD_FUZZ=OFF \
    "$@"
cmake --build "$build" -j "$jobs"
