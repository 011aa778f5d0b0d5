#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (everything instrumented, AddressSanitizer and
# UndefinedBehaviorSanitizer on) in a build tree of its own, then runs each target for a
# bounded time (about a minute in all). Any crash, sanitizer report or failed check fails.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/ci/deps-linux.sh

build=build/fuzz
total_seconds=${ORVANTA_FUZZ_SECONDS:-60}
san="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORVANTA_BUILD_FUZZ=ON -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF -DORVANTA_BUILD_TOOLS=OFF \
    -DCMAKE_C_FLAGS="$san" -DCMAKE_CXX_FLAGS="$san" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j "$(nproc)" --target OrvantaFuzzTargets

list="$build/fuzz/fuzz-targets.txt"
mapfile -t entries < "$list"
count=${#entries[@]}
if [ "$count" -eq 0 ]; then
    echo "no fuzz targets" >&2
    exit 1
fi
per_target=$(( total_seconds / count ))
[ "$per_target" -ge 10 ] || per_target=10

# The sanitizers name the functions of a report's stack through llvm-symbolizer (package
# llvm-14, beside clang's own programs); without it a crash would show bare addresses.
symbolizer=$(clang -print-prog-name=llvm-symbolizer)
if [ ! -x "$symbolizer" ]; then
    echo "llvm-symbolizer not found beside clang (Debian package llvm-14)" >&2
    exit 1
fi
export ASAN_SYMBOLIZER_PATH="$symbolizer" UBSAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:symbolize=1"

status=0
for entry in "${entries[@]}"; do
    IFS=$'\t' read -r executable max_len dictionary crashes < "$entry"
    name=$(basename "$executable")
    corpus="$build/corpus/$name"
    artifacts="$build/artifacts/$name/"
    mkdir -p "$corpus" "$artifacts"

    # Every input that ever made this target fail runs first (the ordinary builds replay them
    # as tests too).
    kept=()
    if [ -n "${crashes:-}" ] && [ -d "$crashes" ]; then
        mapfile -t kept < <(find "$crashes" -maxdepth 1 -type f ! -name '.*' | LC_ALL=C sort)
    fi
    if [ ${#kept[@]} -gt 0 ]; then
        echo "==== replaying ${#kept[@]} kept input(s) of $name ===="
        if ! "$executable" -runs=1 "${kept[@]}"; then
            echo "fuzz target $name FAILED on a kept input" >&2
            status=1
            continue
        fi
    fi

    args=(-max_total_time="$per_target" -max_len="${max_len:-4096}" -timeout=10 -rss_limit_mb=4096
          -print_final_stats=1 -artifact_prefix="$artifacts")
    if [ -n "$dictionary" ]; then
        args+=(-dict="$dictionary")
    fi

    echo "==== fuzzing $name for $per_target s ===="
    if ! ORVANTA_FUZZ_SEED_DIR="$corpus" "$executable" "${args[@]}" "$corpus"; then
        echo "fuzz target $name FAILED; inputs kept in $artifacts" >&2
        status=1
    fi
done

exit $status
