#!/usr/bin/env bash
# The project's main job: builds the VST3 and VST2 plug-ins (Release), installs them into the
# user's plug-in folders (~/.vst3 and ~/.vst), sets up the shared preset folder when the
# script for it is present, and renders a generated test signal through the installed VST3
# plug-in with the check host into a WAV file, printing the file's path and levels.
# Installs the Debian packages it needs (run as root on Debian 12).
#
#   scripts/run.sh [output.wav] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/ci/deps-linux.sh

build=build/release
output=${1:-$root/$build/OrvantaDravel-render.wav}
seconds=${2:-5}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVANTA_BUILD_TESTS=OFF -DORVANTA_BUILD_BENCH=OFF -DORVANTA_BUILD_TOOLS=ON
cmake --build "$build" -j "$(nproc)" --target OrvantaDravel_VST3 OrvantaDravel_VST OrvantaCheckHost

artefacts="$build/plugin/OrvantaDravel_artefacts/Release"
vst3_dir="$HOME/.vst3"
vst_dir="$HOME/.vst"
mkdir -p "$vst3_dir" "$vst_dir"
rm -rf "$vst3_dir/OrvantaDravel.vst3"
cp -R "$artefacts/VST3/OrvantaDravel.vst3" "$vst3_dir/"
cp "$artefacts/VST/OrvantaDravel.so" "$vst_dir/OrvantaDravel.so"
echo "installed $vst3_dir/OrvantaDravel.vst3"
echo "installed $vst_dir/OrvantaDravel.so"

if [ -f scripts/install-preset-folder.sh ]; then
    bash scripts/install-preset-folder.sh
fi

host="$build/tools/OrvantaCheckHost_artefacts/Release/OrvantaCheckHost"
"$host" render "$vst3_dir/OrvantaDravel.vst3" "$output" "$seconds"
