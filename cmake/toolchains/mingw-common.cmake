# Shared part of the mingw-w64 toolchain files: each sets CMAKE_SYSTEM_PROCESSOR and
# ORVANTA_MINGW_TRIPLET, then includes this file.
set(CMAKE_SYSTEM_NAME Windows)

# Debian's posix thread-model compilers: JUCE needs std::thread and std::mutex.
set(CMAKE_C_COMPILER ${ORVANTA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANTA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANTA_MINGW_TRIPLET}-windres)

# Headers and libraries come from the target's sysroot (the cross-built libpng and libjpeg
# are named by path, see cmake/ProjectJuce.cmake); programs such as juceaide come from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANTA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests and other build-time runs of the Windows programs go through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "bash;${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run.sh")
