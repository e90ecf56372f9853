# JUCE 7.0.5's VST3 client trusts the private-data size stored at the end of a host state: a corrupted size
# makes it read far outside the state and crash the host. The client is compiled from a copy of Debian's
# source in which that size is checked against the state's length, and a state that fails the check is
# ignored. The copy is made at configure time and the change is this one check; any other JUCE version
# stops the configure, since the reader (and whether it still needs the check) may differ there.
function(quorvin_guard_vst3_client)
    set(expected_version 7.0.5)
    if(NOT JUCE_VERSION VERSION_EQUAL expected_version)
        message(FATAL_ERROR "The VST3 client's state check is written for JUCE ${expected_version}, "
                            "but JUCE ${JUCE_VERSION} was found: review cmake/GuardedVST3Client.cmake.")
    endif()

    get_target_property(module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(client_dir "${module_path}/juce_audio_plugin_client")
    file(READ "${client_dir}/VST3/juce_VST3_Wrapper.cpp" wrapper)

    set(unchecked_line "                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);\n")
    string(CONCAT size_check
        "${unchecked_line}\n"
        "                // Quorvin: a size that does not fit in the state means the state is corrupt.\n"
        "                if ((size_t) size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)\n"
        "                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))\n"
        "                    return;\n")

    string(FIND "${wrapper}" "${unchecked_line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "The line that the VST3 client's state check follows is missing from "
                            "${client_dir}/VST3/juce_VST3_Wrapper.cpp.")
    endif()
    string(REPLACE "${unchecked_line}" "${size_check}" wrapper "${wrapper}")

    set(guarded "${CMAKE_BINARY_DIR}/guarded_vst3_client/juce_VST3_Wrapper.cpp")
    file(WRITE "${guarded}.new" "${wrapper}")
    configure_file("${guarded}.new" "${guarded}" COPYONLY)

    # The copy's relative includes ("../utility/...") resolve through the original folder.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND sources "${client_dir}/juce_audio_plugin_client_VST3.cpp" client_source)
    if(client_source EQUAL -1)
        message(FATAL_ERROR "JUCE's VST3 client target does not compile juce_audio_plugin_client_VST3.cpp.")
    endif()
    list(REMOVE_AT sources ${client_source})
    list(APPEND sources "${guarded}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
    set_property(TARGET juce_audio_plugin_client_VST3 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                 "${client_dir}/VST3")
endfunction()
