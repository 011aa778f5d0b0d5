# Compiler settings shared by the project's own targets (never applied to JUCE's sources).

# Warnings for our code: it builds clean with these.
function(orvanta_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    endif()
endfunction()

# The DSP relies on exact IEEE double arithmetic in the order the code writes it:
# no fused multiply-add contraction, and on 32-bit x86 SSE2 instead of x87's 80-bit registers
# (x87 would also leave flush-to-zero without effect).
function(orvanta_dsp_flags target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -ffp-contract=off)
        if(ORVANTA_TARGET_IS_I686)
            target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
        endif()
    endif()
endfunction()

# 32-bit x86 target (the VST2 cross-build): every translation unit gets SSE2 maths, so that
# JUCE's denormal control and our doubles behave as on x86_64.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    set(ORVANTA_TARGET_IS_I686 ON)
    add_compile_options(-msse2 -mfpmath=sse)
else()
    set(ORVANTA_TARGET_IS_I686 OFF)
endif()

# Guard against accidental fast-math from the environment: the DSP compares NaNs and depends on
# a fixed evaluation order.
foreach(flagvar CMAKE_CXX_FLAGS CMAKE_C_FLAGS)
    if("${${flagvar}}" MATCHES "-ffast-math|-Ofast|-march=native")
        message(FATAL_ERROR "${flagvar} contains a flag that breaks exact IEEE arithmetic: ${${flagvar}}")
    endif()
endforeach()

# JUCE settings that every JUCE target of this project needs. Debian's JUCE uses the system
# FLAC and Vorbis without declaring them to CMake, so those codecs stay off (we read no audio
# files); neither a web browser nor curl is used.
set(ORVANTA_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0)
