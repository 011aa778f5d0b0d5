# Windows-only parts of the plug-in's format targets, for the mingw-w64 cross builds.
# Included by cmake/ProjectJuce.cmake; the work runs once the whole tree is configured, when
# juce_add_plugin (plugin/) has made the format targets.
#
#  - A Windows version block in every format DLL. juce_add_plugin adds one only to apps;
#    juceaide's rcfile command writes it from the plug-in's info file (company, product name,
#    description, version "1.0.1", fixed file version 1.0.1.0, fixed product version left at 0),
#    and windres compiles it.
#  - The VST2 DLL also exports "main" (vst2-exports.def).
#  - Release builds of the format DLLs carry no symbol table and no debug information (the
#    linker's -s): they are what users install. The check host and the tests keep theirs.

set(ORVANTA_WINDOWS_FORMATS_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(orvanta_add_windows_format_files plugin_target)
    if(NOT TARGET ${plugin_target})
        message(FATAL_ERROR "orvanta_add_windows_format_files: no target ${plugin_target}")
    endif()
    get_target_property(generated_dir ${plugin_target} JUCE_GENERATED_SOURCES_DIRECTORY)
    set(rc_file "${generated_dir}/OrvantaVersion.rc")
    # The format targets live in another folder than this deferred call: a target of its own
    # runs the command, and the format targets depend on it.
    add_custom_command(OUTPUT "${rc_file}"
        COMMAND juce::juceaide rcfile "$<TARGET_PROPERTY:${plugin_target},JUCE_INFO_FILE>" "${rc_file}"
        DEPENDS "$<TARGET_PROPERTY:${plugin_target},JUCE_INFO_FILE>"
        COMMENT "Writing the Windows version resource of ${plugin_target}"
        VERBATIM)
    add_custom_target(${plugin_target}_VersionResource DEPENDS "${rc_file}")
    set_source_files_properties("${rc_file}" PROPERTIES GENERATED TRUE)

    foreach(format VST3 VST AAX)
        set(format_target ${plugin_target}_${format})
        if(TARGET ${format_target})
            target_sources(${format_target} PRIVATE "${rc_file}")
            add_dependencies(${format_target} ${plugin_target}_VersionResource)
            target_link_options(${format_target} PRIVATE "$<$<CONFIG:Release,MinSizeRel>:-s>")
        endif()
    endforeach()

    # CMake hands a module definition file among a DLL's sources to the linker.
    if(TARGET ${plugin_target}_VST)
        target_sources(${plugin_target}_VST PRIVATE "${ORVANTA_WINDOWS_FORMATS_DIR}/vst2-exports.def")
    endif()
endfunction()

function(_orvanta_windows_finish)
    if(TARGET OrvantaDravel)
        orvanta_add_windows_format_files(OrvantaDravel)
    endif()
endfunction()

# Runs at the end of the top-level CMakeLists.txt, after every layer has been added.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _orvanta_windows_finish)
