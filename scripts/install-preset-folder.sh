#!/bin/sh
# Creates the shared preset folder that every copy of the plug-in on this machine lists:
# <all-users data folder>/QNT/presets/Orvanta Dravel, where the all-users data folder is /opt
# on Linux (JUCE's common application-data directory). The plug-in itself never creates it.
#
# Like the all-users folder on Windows, every user may add presets there, and the sticky bit
# keeps one user from deleting or renaming another user's files. Running it again changes
# nothing. Needs root (uses sudo when it is available and the caller is not root).
set -eu

maker_folder="/opt/QNT"
preset_folder="$maker_folder/presets/Orvanta Dravel"

run_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "install-preset-folder: creating '$preset_folder' needs root (or sudo)" >&2
        exit 1
    fi
}

run_as_root mkdir -p "$preset_folder"
# The maker and presets folders: readable by all, writable by root only.
run_as_root chmod 0755 "$maker_folder" "$maker_folder/presets"
# The product folder: writable by all, sticky.
run_as_root chmod 1777 "$preset_folder"

echo "preset folder: $preset_folder"
