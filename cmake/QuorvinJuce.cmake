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
    target_include_directories(${target} PRIVATE ${juce_includes})
    target_compile_definitions(${target} PRIVATE ${QUORVIN_JUCE_DEFINITIONS})
endfunction()
