# JUCE's plug-in clients are compiled from configure-time copies of Debian's sources with a few checked changes.
# A change is an exact text of JUCE 7.0.5's source and the text that replaces it. A text that is missing or found
# more than once, or any other JUCE version, stops the configure: the client there, and whether it still needs
# the change, may differ.
set(QUORVIN_PATCHED_JUCE_VERSION 7.0.5)

#   quorvin_patch_juce_client(<format> <source> <changes_file> <change>...)
# compiles JUCE's <format> client (VST3, LV2) from a copy of <source>, a path inside juce_audio_plugin_client,
# with each <change> made in turn: the caller sets <change>_expected and <change>_replacement. <changes_file>,
# the file that holds the changes, is named when the configure stops.
function(quorvin_patch_juce_client format source changes_file)
    if(NOT JUCE_VERSION VERSION_EQUAL QUORVIN_PATCHED_JUCE_VERSION)
        message(FATAL_ERROR "JUCE's ${format} client is changed for JUCE ${QUORVIN_PATCHED_JUCE_VERSION}, but "
                            "JUCE ${JUCE_VERSION} was found: review ${changes_file}.")
    endif()

    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    file(READ "${client_dir}/${source}" text)

    foreach(change IN LISTS ARGN)
        set(expected "${${change}_expected}")
        string(FIND "${text}" "${expected}" first)
        string(FIND "${text}" "${expected}" last REVERSE)
        if(expected STREQUAL "" OR first EQUAL -1)
            message(FATAL_ERROR "The text that the ${format} client's change '${change}' replaces is missing "
                                "from ${client_dir}/${source}: review ${changes_file}.")
        elseif(NOT first EQUAL last)
            message(FATAL_ERROR "The text that the ${format} client's change '${change}' replaces is found more "
                                "than once in ${client_dir}/${source}: review ${changes_file}.")
        endif()
        string(REPLACE "${expected}" "${${change}_replacement}" text "${text}")
    endforeach()

    # Written only when it changes, so a reconfigure does not rebuild the client.
    get_filename_component(name "${source}" NAME)
    set(copy "${CMAKE_BINARY_DIR}/patched_juce_clients/${name}")
    file(WRITE "${copy}.new" "${text}")
    configure_file("${copy}.new" "${copy}" COPYONLY)

    set(client_target juce_audio_plugin_client_${format})
    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(FIND sources "${client_dir}/juce_audio_plugin_client_${format}.cpp" client_source)
    if(client_source EQUAL -1)
        message(FATAL_ERROR "JUCE's ${format} client target does not compile "
                            "juce_audio_plugin_client_${format}.cpp: review ${changes_file}.")
    endif()
    list(REMOVE_AT sources ${client_source})
    list(APPEND sources "${copy}")
    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES "${sources}")

    # The copy's relative includes resolve through the original's folder.
    get_filename_component(source_dir "${client_dir}/${source}" DIRECTORY)
    set_property(TARGET ${client_target} APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${source_dir}")
endfunction()
