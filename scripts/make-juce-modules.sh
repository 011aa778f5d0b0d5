#!/usr/bin/env bash
# Makes the copy of Debian's JUCE modules that every build compiles (cmake/ProjectJuce.cmake
# runs it at configure time): the native Linux builds, the sanitizer and fuzz builds and the
# Windows cross builds all use the same patched modules.
#
#   make-juce-modules.sh SOURCE_MODULES_DIR DEST_DIR
#
# One-line changes, each checked so that a different JUCE fails loudly:
#  - juce_win32_ComSmartPtr.h takes a legacy __uuidof path on 32-bit MinGW that
#    does not compile with mingw-w64's headers (which provide __uuidof); the copy
#    drops that condition. 64-bit builds never took the path, other systems never
#    compile the file.
#  - juce_VST3Common.h copies a channel mapping (holding a std::vector) per bus
#    and per block on the audio thread; the copy binds a reference instead.
#  - juce_VST3_Wrapper.cpp's edit-controller parameter clamps a host's normalised
#    value before the plug-in sees it, which turns +-Inf into an end of the range;
#    the copy ignores a value that is not finite, so it leaves the parameter as it
#    was (NaN already reached the plug-in's own parameter, which ignores it).
# Mends that grow past a line live as patch files in scripts/juce-patches/ (unified diffs
# against the module folder, applied in name order with no fuzz, so a different JUCE fails
# loudly); each patch says at its top what it mends and why.
# The copy is remade only when the source, this script or a patch is newer than it.
set -euo pipefail

src=${1:?source modules folder}
dest=${2:?destination folder}
stamp="$dest/.orvanta-patched"

patch_dir="$(cd "$(dirname "$0")" && pwd)/juce-patches"
shopt -s nullglob
patches=("$patch_dir"/*.patch)
shopt -u nullglob

up_to_date() {
    [[ -f "$stamp" && "$stamp" -nt "$0" && "$stamp" -nt "$src" ]] || return 1
    # A patch taken out makes its folder newer.
    [[ ! -d "$patch_dir" || "$stamp" -nt "$patch_dir" ]] || return 1
    local p
    for p in "${patches[@]}"; do
        [[ "$stamp" -nt "$p" ]] || return 1
    done
}

if up_to_date; then
    exit 0
fi

rm -rf "$dest.tmp"
mkdir -p "$dest.tmp"
# Fresh time stamps: a remade copy must rebuild everything compiled from the old one, also
# files whose change was taken out again.
cp -R "$src/." "$dest.tmp/"

# replace FILE OLD NEW: replaces the one line OLD (fixed string) by NEW.
replace() {
    local file="$dest.tmp/$1" old=$2 new=$3
    local count
    count=$(grep -cF -- "$old" "$file" || true)
    if [[ "$count" != 1 ]]; then
        echo "make-juce-modules: expected one line '$old' in $1, found $count" >&2
        exit 1
    fi
    OLD="$old" NEW="$new" perl -0pi -e 's/\Q$ENV{OLD}\E/$ENV{NEW}/' "$file"
}

replace juce_core/native/juce_win32_ComSmartPtr.h \
    '#if (JUCE_MINGW && JUCE_32BIT) || (! defined (_MSC_VER) && ! defined (__uuidof))' \
    '#if (! defined (_MSC_VER) && ! defined (__uuidof))'

replace juce_audio_processors/format_types/juce_VST3Common.h \
    'const auto mapping = map[busIndex];' \
    'const auto& mapping = map[busIndex];'

replace juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp \
    'v = jlimit (0.0, 1.0, v);' \
    'if (! std::isfinite (v)) return false; v = jlimit (0.0, 1.0, v);'

for p in "${patches[@]}"; do
    if ! patch -d "$dest.tmp" -p1 --forward --fuzz=0 --no-backup-if-mismatch -s < "$p"; then
        echo "make-juce-modules: $(basename "$p") does not apply to these modules" >&2
        exit 1
    fi
done

rm -rf "$dest"
mv "$dest.tmp" "$dest"
touch "$stamp"
