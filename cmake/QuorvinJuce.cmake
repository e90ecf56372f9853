# The JUCE settings that every JUCE-based target of the project shares. They must be identical wherever JUCE
# headers are compiled, since some of them change declarations.
set(QUORVIN_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Lets a target that links a JUCE-carrying static library (the plug-in's shared code, the host kit) include
# JUCE headers without compiling the modules a second time.
function(quorvin_use_juce_headers target)
    get_target_property(juce_includes juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
    target_include_directories(${target} SYSTEM PRIVATE ${juce_includes})
    target_compile_definitions(${target} PRIVATE ${QUORVIN_JUCE_DEFINITIONS})
endfunction()

# JUCE is compiled as others' code, so that a build shows only the project's own warnings: its include folders
# are system folders for every target that links a module, and its module sources (the copies of its plug-in
# clients among them, cmake/PatchedJuceClient.cmake) compile with warnings off in whichever target takes them.
# Called once every target is made.
function(quorvin_compile_juce_as_system_code)
    get_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    list(FILTER targets INCLUDE REGEX "^juce_")
    set(juce_sources)
    foreach(target IN LISTS targets)
        get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
        if(includes)
            set_property(TARGET ${target} PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${includes}")
        endif()
        get_target_property(sources ${target} INTERFACE_SOURCES)
        if(sources)
            list(APPEND juce_sources ${sources})
        endif()
    endforeach()

    # A source's properties hold in one folder: they are set in every folder of the project.
    set(folders "${PROJECT_SOURCE_DIR}")
    set(unvisited "${PROJECT_SOURCE_DIR}")
    while(unvisited)
        list(POP_FRONT unvisited folder)
        get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        list(APPEND unvisited ${subfolders})
    endwhile()
    set_source_files_properties(${juce_sources} DIRECTORY ${folders} PROPERTIES COMPILE_OPTIONS -w)
endfunction()
