#!/usr/bin/env bash
# Release build of everything for Linux, then every test through ctest, then a short benchmark run
# so the benchmark cannot rot.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/ci/deps-linux.sh

# The sources follow .clang-format; a file that does not fails the stage.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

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
