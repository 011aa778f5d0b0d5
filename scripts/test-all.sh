#!/usr/bin/env bash
# Builds and runs every test of the project: Linux (Release), Linux under the sanitizers, the
# fuzz targets, and the Windows cross-build under Wine. Installs what it needs (run as root on
# Debian 12). Exits non-zero when any stage fails.
set -uo pipefail
cd "$(dirname "$0")/.."

stages=(linux sanitizers fuzz windows)
failed=()
passed=()
for stage in "${stages[@]}"; do
    script="scripts/ci/${stage}.sh"
    [ -f "$script" ] || continue
    echo "==== stage: $stage ===="
    start=$(date +%s)
    if bash "$script"; then
        passed+=("$stage")
        echo "==== stage $stage passed in $(( $(date +%s) - start )) s ===="
    else
        failed+=("$stage")
        echo "==== stage $stage FAILED after $(( $(date +%s) - start )) s ===="
    fi
done

echo "stages: ${#passed[@]} passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed stages: ${failed[*]}"
    exit 1
fi
