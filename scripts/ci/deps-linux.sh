#!/usr/bin/env bash
# Installs the Debian packages that the Linux build and its tests need. Safe to run repeatedly:
# it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config make
    # applies the framework mends in scripts/juce-patches/
    patch
    juce-modules-source fst-dev
    libgtest-dev googletest libbenchmark-dev
    fonts-bebas-neue fonts-lato
    # The sans-serif fonts of a Debian desktop, one of which the framework picks as its default
    # typeface: the editor's texts are checked with each.
    fonts-dejavu-core fonts-liberation2
    xvfb xauth
    clang libclang-rt-14-dev clang-format llvm-14
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
