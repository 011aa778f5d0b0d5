#!/usr/bin/env bash
# CI stage: the Windows deliverables, cross-built with mingw-w64 and tested under Wine.
#
#  1. packages (mingw-w64, Wine with its 32-bit part, Xvfb), then both cross builds:
#     build-win64 (VST3, check host, unit tests) and build-win32 (VST2, check host, unit tests);
#  2. each deliverable's file: exports, imports (system DLLs only), stripped, version block;
#  3. headless under Wine: the x86_64 unit tests and the check host on the VST3 plug-in
#     (ctest in build-win64), the i686 unit tests and the check host on the VST2 plug-in
#     (ctest in build-win32), each plug-in also loaded from a folder with a non-ASCII name;
#  4. the audio scenario rendered by the Windows builds matches the Linux build's within
#     single-precision rounding (each Windows plug-in already equals its own build's in-process
#     render exactly: the check host's "audio" check);
#  5. under Xvfb: the unit tests that need real windows (both architectures), the check host
#     opening and closing each plug-in's editor, and the check host's view sizes and scale
#     factors past reason on each plug-in's editor (hostile-view).
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

stage_start=$(date +%s)
step_start=$stage_start
step() {
    local now
    now=$(date +%s)
    echo "---- windows: $1 (at $((now - stage_start)) s)"
    step_start=$now
}

failures=()
fail() {
    echo "FAILED: $1"
    failures+=("$1")
}

step "packages"
bash scripts/ci/deps-linux.sh
bash scripts/windows/install-deps.sh

step "cross build x86_64"
bash scripts/windows/build.sh x86_64
step "cross build i686"
bash scripts/windows/build.sh i686

vst3_bundle=build-win64/plugin/OrvantaDravel_artefacts/Release/VST3/OrvantaDravel.vst3
vst3_dll=$vst3_bundle/Contents/x86_64-win/OrvantaDravel.vst3
vst2_dll=build-win32/plugin/OrvantaDravel_artefacts/Release/VST/OrvantaDravel.dll
host64=build-win64/tools/OrvantaCheckHost_artefacts/Release/OrvantaCheckHost.exe
host32=build-win32/tools/OrvantaCheckHost_artefacts/Release/OrvantaCheckHost.exe
reference64=build-win64/tools/OrvantaReference.exe
reference32=build-win32/tools/OrvantaReference.exe

step "deliverable files"
python3 -u scripts/windows/check-dll.py --objdump x86_64-w64-mingw32-objdump --machine x86_64 \
    --exports GetPluginFactory,InitDll,ExitDll "$vst3_dll" || fail "VST3 file checks"
python3 -u scripts/windows/check-dll.py --objdump i686-w64-mingw32-objdump --machine i686 \
    --exports VSTPluginMain,main "$vst2_dll" || fail "VST2 file checks"
for program in "$host64" "$reference64" "$host32" "$reference32"; do
    [[ -f "$program" ]] || fail "missing $program"
done

# A fresh Wine prefix of our own. No display for the headless runs.
export WINEPREFIX=$root/build-wine/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Wine needs a UTF-8 locale for file names beyond ASCII; a fresh machine sets no locale at all.
# wine-run.sh sets it for every Windows program; the stage's own Wine calls use it too.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The wine server stays up between the runs of one step (test discovery has only 5 s per
# program, too little for a cold start); stop_wine ends it between steps.
export ORVANTA_WINESERVER_LINGER=120
unset DISPLAY WAYLAND_DISPLAY
wine_run() { bash scripts/windows/wine-run.sh "$@"; }
stop_wine() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }

step "Wine prefix"
rm -rf "$WINEPREFIX"
wine_run cmd.exe /c exit || fail "Wine prefix"

jobs=$(nproc)
step "headless: x86_64 unit tests and the VST3 checks"
ctest --test-dir build-win64 --output-on-failure -j "$jobs" --timeout 300 -E '^Window' \
    || fail "x86_64 tests under Wine"

step "headless: i686 unit tests and the VST2 checks"
ctest --test-dir build-win32 --output-on-failure -j "$jobs" --timeout 300 -E '^Window' \
    || fail "i686 tests under Wine"

step "audio against the Linux build"
linux_reference=build/linux/tools/OrvantaReference
if [[ ! -x "$linux_reference" ]]; then
    cmake -S . -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build/linux -j "$jobs" --target OrvantaReference
fi
renders=build-win64/artifacts/renders
mkdir -p "$renders"
for channels in 1 2; do
    "$linux_reference" "$renders/linux-$channels.raw" "$channels" || fail "Linux render ($channels ch)"
    wine_run "$reference64" "$root/$renders/win64-$channels.raw" "$channels" \
        || fail "x86_64 Windows render ($channels ch)"
    wine_run "$reference32" "$root/$renders/win32-$channels.raw" "$channels" \
        || fail "i686 Windows render ($channels ch)"
    for build in win64 win32; do
        echo "$build, $channels channel(s):"
        python3 -u scripts/windows/compare-raw.py "$renders/linux-$channels.raw" "$renders/$build-$channels.raw" \
            || fail "$build render against Linux ($channels ch)"
    done
done

# A wine server started without a display keeps that setting: end it before the Xvfb run.
stop_wine

step "Xvfb: window tests and the editors in the Windows check host"
artifacts=$root/build-win64/artifacts
mkdir -p "$artifacts"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    status=0
    bash scripts/windows/wine-run.sh cmd.exe /c exit || status=1
    ctest --test-dir build-win64 --output-on-failure --timeout 300 -R "^Window" || status=1
    ctest --test-dir build-win32 --output-on-failure --timeout 300 -R "^Window" || status=1
    bash scripts/windows/wine-run.sh "$1" window "$2" "$3" || status=1
    bash scripts/windows/wine-run.sh "$4" window "$5" "$6" || status=1
    bash scripts/windows/wine-run.sh "$1" hostile-view "$2" || status=1
    bash scripts/windows/wine-run.sh "$4" hostile-view "$5" || status=1
    wineserver -k 2>/dev/null || true
    exit $status' xvfb-window \
    "$host64" "$root/$vst3_bundle" "$artifacts/editor-window-vst3-windows.png" \
    "$host32" "$root/$vst2_dll" "$artifacts/editor-window-vst2-windows.png" \
    || fail "Xvfb runs"
stop_wine

step "done"
if (( ${#failures[@]} )); then
    echo "windows stage: ${#failures[@]} failure(s):"
    printf '  %s\n' "${failures[@]}"
    exit 1
fi
echo "windows stage passed in $(( $(date +%s) - stage_start )) s"
