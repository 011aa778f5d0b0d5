#!/usr/bin/env bash
# Release build of everything for Linux, then every test through ctest, then a short benchmark run
# so the benchmark cannot rot.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/ci/deps-linux.sh

# The sources follow .clang-format; a file that does not fails the stage. The files are found
# in the tree itself, not through git: a fresh machine has no git, and a tree unpacked from an
# archive has no repository. Build trees (build*, cmake-build-*) and hidden folders are skipped.
find . -mindepth 1 \( -path './build*' -o -path './cmake-build-*' -o -name '.*' \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
    | LC_ALL=C sort -z | xargs -0 -r clang-format --dry-run --Werror

build=build/linux
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

if [ -x "$build/bench/OrvantaBench" ]; then
    "$build/bench/OrvantaBench" --benchmark_min_time=0.01
fi
if [ -x "$build/bench/OrvantaStateBench" ]; then
    "$build/bench/OrvantaStateBench" --benchmark_min_time=0.01
fi
if [ -x "$build/bench/OrvantaPresetBench" ]; then
    "$build/bench/OrvantaPresetBench" --benchmark_min_time=0.01
fi
