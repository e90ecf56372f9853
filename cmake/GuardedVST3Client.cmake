include(${CMAKE_CURRENT_LIST_DIR}/PatchedJuceClient.cmake)

# JUCE 7.0.5's VST3 client trusts the private-data size stored at the end of a host state: a corrupted size
# makes it read far outside the state and crash the host. The client is compiled from a copy of Debian's
# source in which that size is checked against the state's length, and a state that fails the check is
# ignored. The change is this one check.
function(quorvin_guard_vst3_client)
    set(size_check_expected "                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);\n")
    string(CONCAT size_check_replacement
        "${size_check_expected}\n"
        "                // Quorvin: a size that does not fit in the state means the state is corrupt.\n"
        "                if ((size_t) size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)\n"
        "                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))\n"
        "                    return;\n")

    quorvin_patch_juce_client(VST3 VST3/juce_VST3_Wrapper.cpp "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" size_check)
endfunction()
