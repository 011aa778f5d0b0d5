#!/usr/bin/env bash
# Debug build under AddressSanitizer and UndefinedBehaviorSanitizer, every test once more.
# Any report stops the test that triggered it.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/ci/deps-linux.sh

build=build/asan
jobs=$(nproc)
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DORVANTA_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
if [ -f "$PWD/scripts/ci/lsan.supp" ]; then
    export LSAN_OPTIONS="suppressions=$PWD/scripts/ci/lsan.supp:print_suppressions=0"
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 1200
