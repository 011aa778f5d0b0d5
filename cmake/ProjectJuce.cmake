# Locates JUCE 7.0.5 (Debian's juce-modules-source package) and compiles its modules from a
# patched copy in the build tree, for every build: native, sanitizer, fuzz and the Windows cross
# builds alike. Debian's package is taken apart by hand:
#  - its JUCEConfigVersion.cmake refuses 32-bit consumers, so JUCEConfig.cmake's work is done here
#    (the two support files, juceaide, one juce_add_module per module);
#  - the modules come from the copy scripts/make-juce-modules.sh makes (it says what changes and
#    why);
#  - juceaide stays the build machine's program: it only generates files.
set(ORVANTA_JUCE_CMAKE_DIR "" CACHE PATH "Folder of Debian's JUCEConfig.cmake (found when empty)")
if(NOT ORVANTA_JUCE_CMAKE_DIR)
    file(GLOB _orvanta_juce_configs "/usr/lib/*/cmake/JUCE-7.0.5/JUCEConfig.cmake")
    if(NOT _orvanta_juce_configs)
        message(FATAL_ERROR "JUCE 7.0.5 not found: install Debian's juce-modules-source package")
    endif()
    list(GET _orvanta_juce_configs 0 _orvanta_juce_config)
    get_filename_component(_orvanta_juce_dir "${_orvanta_juce_config}" DIRECTORY)
    set(ORVANTA_JUCE_CMAKE_DIR "${_orvanta_juce_dir}" CACHE PATH
        "Folder of Debian's JUCEConfig.cmake (found when empty)" FORCE)
endif()

# The package's own file names the juceaide program and the module folder.
file(READ "${ORVANTA_JUCE_CMAKE_DIR}/JUCEConfig.cmake" _orvanta_juce_config_text)
string(REGEX MATCH "IMPORTED_LOCATION \"([^\"]+)\"" _match "${_orvanta_juce_config_text}")
set(_orvanta_juceaide "${CMAKE_MATCH_1}")
string(REGEX MATCH "JUCE_MODULES_DIR \"([^\"]+)\"" _match "${_orvanta_juce_config_text}")
set(_orvanta_juce_modules_source "${CMAKE_MATCH_1}")
if(NOT EXISTS "${_orvanta_juceaide}" OR NOT IS_DIRECTORY "${_orvanta_juce_modules_source}")
    message(FATAL_ERROR "Could not read juceaide and the module folder from "
                        "${ORVANTA_JUCE_CMAKE_DIR}/JUCEConfig.cmake")
endif()

set(_orvanta_patch_script "${CMAKE_CURRENT_LIST_DIR}/../scripts/make-juce-modules.sh")
file(GLOB _orvanta_juce_patches CONFIGURE_DEPENDS
     "${CMAKE_CURRENT_LIST_DIR}/../scripts/juce-patches/*.patch")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${_orvanta_patch_script}" ${_orvanta_juce_patches})
set(_orvanta_juce_modules_copy "${CMAKE_BINARY_DIR}/juce-modules")
execute_process(
    COMMAND bash "${_orvanta_patch_script}"
            "${_orvanta_juce_modules_source}" "${_orvanta_juce_modules_copy}"
    RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "Making the patched JUCE module copy failed")
endif()
set(JUCE_MODULES_DIR "${_orvanta_juce_modules_copy}" CACHE INTERNAL "The path to JUCE modules")

if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${_orvanta_juceaide}")
endif()

# The LV2 helper target, as the package's own config file imports it (native builds only).
if(NOT CMAKE_CROSSCOMPILING AND EXISTS "${ORVANTA_JUCE_CMAKE_DIR}/LV2_HELPER.cmake")
    include("${ORVANTA_JUCE_CMAKE_DIR}/LV2_HELPER.cmake")
endif()

include("${ORVANTA_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${ORVANTA_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

file(GLOB _orvanta_juce_module_dirs LIST_DIRECTORIES true "${_orvanta_juce_modules_copy}/juce_*")
foreach(_dir IN LISTS _orvanta_juce_module_dirs)
    if(IS_DIRECTORY "${_dir}")
        juce_add_module("${_dir}" ALIAS_NAMESPACE juce)
    endif()
endforeach()

if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
    return()
endif()

# --- Windows cross builds (mingw-w64) ------------------------------------------------------------
# Debian's JUCE leaves out its bundled zlib, libpng and libjpeg (juce_core.h switches the
# bundled code off). zlib comes from the mingw sysroot; libpng and libjpeg are Debian's sources
# cross-built by scripts/windows/build-image-libs.sh into ORVANTA_WINDOWS_DEPS_DIR.
set(ORVANTA_WINDOWS_DEPS_DIR "" CACHE PATH
    "Install folder of the cross-built libpng and libjpeg for this architecture")
if(NOT EXISTS "${ORVANTA_WINDOWS_DEPS_DIR}/lib/libpng16.a"
   OR NOT EXISTS "${ORVANTA_WINDOWS_DEPS_DIR}/lib/libjpeg.a")
    message(FATAL_ERROR "ORVANTA_WINDOWS_DEPS_DIR must name the folder that "
                        "scripts/windows/build-image-libs.sh installed to")
endif()
find_library(ORVANTA_MINGW_ZLIB NAMES libz.a REQUIRED)
target_include_directories(juce_graphics SYSTEM INTERFACE "${ORVANTA_WINDOWS_DEPS_DIR}/include")
target_link_libraries(juce_graphics INTERFACE
    "${ORVANTA_WINDOWS_DEPS_DIR}/lib/libpng16.a"
    "${ORVANTA_WINDOWS_DEPS_DIR}/lib/libjpeg.a")
target_link_libraries(juce_core INTERFACE "${ORVANTA_MINGW_ZLIB}")

# The VST2 interface headers (Debian's fst-dev) are build-machine headers: the mingw compiler
# must not see the rest of the build machine's include folder, so only they are copied into
# the build tree and put on the include path of the modules that use a VST2 SDK.
set(_orvanta_fst_dir "/usr/include/pluginterfaces/fst")
if(NOT EXISTS "${_orvanta_fst_dir}/fst.h")
    message(FATAL_ERROR "The VST2 interface headers are missing: install Debian's fst-dev package")
endif()
file(COPY "${_orvanta_fst_dir}" DESTINATION "${CMAKE_BINARY_DIR}/vst2-host-headers/pluginterfaces")
foreach(_module juce_audio_plugin_client juce_audio_processors)
    target_include_directories(${_module} SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/vst2-host-headers")
endforeach()

# Static C and C++ runtimes (and winpthread), so that each DLL and EXE imports system DLLs only.
add_link_options(-static -static-libgcc -static-libstdc++)

# Version resources and the VST2 export list of the format DLLs.
include("${CMAKE_CURRENT_LIST_DIR}/../formats/windows/WindowsFormats.cmake")
