#!/usr/bin/env bash
# Builds the Windows deliverables with mingw-w64 and prints where they are:
#   OrvantaDravel.vst3  VST3 plug-in, 64-bit (bundle with its x86_64 DLL)   build-win64/
#   OrvantaDravel.dll   VST2 plug-in, 32-bit                                build-win32/
# The check host and the unit tests are cross-built beside them. Installs what the build
# needs (run as root on Debian 12); scripts/ci/windows.sh also runs everything under Wine.
#
#   scripts/build-windows.sh [--no-install]
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" != "--no-install" ]]; then
    bash scripts/ci/deps-linux.sh
    bash scripts/windows/install-deps.sh --no-wine
fi

bash scripts/windows/build.sh x86_64
bash scripts/windows/build.sh i686

vst3=build-win64/plugin/OrvantaDravel_artefacts/Release/VST3/OrvantaDravel.vst3
vst2=build-win32/plugin/OrvantaDravel_artefacts/Release/VST/OrvantaDravel.dll
for deliverable in "$vst3" "$vst2"; do
    if [[ ! -e "$deliverable" ]]; then
        echo "build-windows: $deliverable was not built" >&2
        exit 1
    fi
done

echo
echo "Windows deliverables:"
echo "  VST3 (64-bit): $PWD/$vst3"
echo "  VST2 (32-bit): $PWD/$vst2"
