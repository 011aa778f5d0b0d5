# Locates JUCE 7.0.5. On Linux this is Debian's juce-modules-source package.
# Cross builds for Windows extend this file (see cmake/toolchains/).
find_package(JUCE 7.0.5 CONFIG REQUIRED)
