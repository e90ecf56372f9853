include(${CMAKE_CURRENT_LIST_DIR}/PatchedJuceClient.cmake)

# JUCE 7.0.5's VST3 client, compiled from a copy of Debian's source with two changes:
# - it trusts the private-data size stored at the end of a host state, and a corrupted size makes it read far
#   outside the state and crash the host: the size is checked against the state's length, and a state that
#   fails the check is ignored;
# - after every block it walks a change flag for each of the 8391 parameters it publishes, one bit at a time,
#   to send the host what the plug-in changed (about 42,000 instructions a block, most of the block's cost):
#   the walk is made only when a parameter was set since the last one;
# - its controller finds each parameter's group by searching the whole parameter tree, which grows with the
#   square of the parameter count (tens of milliseconds for each instance a session opens): the groups are
#   looked up in a table made in one walk of the tree.
function(quorvin_guard_vst3_client)
    set(size_check_expected "                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);\n")
    string(CONCAT size_check_replacement
        "${size_check_expected}\n"
        "                // Quorvin: a size that does not fit in the state means the state is corrupt.\n"
        "                if ((size_t) size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)\n"
        "                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))\n"
        "                    return;\n")

    set(changed_flag_expected [=[
    void setParameterValue (Steinberg::int32 paramIndex, float value)
    {
        cachedParamValues.set (paramIndex, value);
    }

    template <typename Callback>
    void forAllChangedParameters (Callback&& callback)
    {
        cachedParamValues.ifSet ([&] (Steinberg::int32 index, float value)
]=])
    set(changed_flag_replacement [=[
    void setParameterValue (Steinberg::int32 paramIndex, float value)
    {
        cachedParamValues.set (paramIndex, value);
        // Quorvin: set after the parameter's own flag, so the walk that clears this one finds that one.
        anyParameterSet.store (true, std::memory_order_release);
    }

    template <typename Callback>
    void forAllChangedParameters (Callback&& callback)
    {
        // Quorvin: the flags are walked only when a parameter was set since the last walk.
        if (! anyParameterSet.exchange (false, std::memory_order_acq_rel))
            return;

        cachedParamValues.ifSet ([&] (Steinberg::int32 index, float value)
]=])
    set(changed_flag_member_expected [=[
    CachedParamValues cachedParamValues;
]=])
    set(changed_flag_member_replacement [=[
    CachedParamValues cachedParamValues;
    std::atomic<bool> anyParameterSet { false }; // Quorvin
]=])

    set(group_table_expected [=[
                auto n = audioProcessor->getParamIDs().size();

                for (int i = 0; i < n; ++i)
                {
                    auto vstParamID = audioProcessor->getVSTParamIDForIndex (i);

                    if (vstParamID == audioProcessor->getProgramParamID())
                        continue;

                    auto* juceParam = audioProcessor->getParamForVSTParamID (vstParamID);
                    auto* parameterGroup = pluginInstance->getParameterTree().getGroupsForParameter (juceParam).getLast();
]=])
    set(group_table_replacement [=[
                auto n = audioProcessor->getParamIDs().size();

                // Quorvin: each parameter's innermost group, from one walk of the tree.
                std::unordered_map<const AudioProcessorParameter*, const AudioProcessorParameterGroup*> groupOf;
                for (auto* group : pluginInstance->getParameterTree().getSubgroups (true))
                    for (auto* node : *group)
                        if (auto* parameter = node->getParameter())
                            groupOf[parameter] = group;

                for (int i = 0; i < n; ++i)
                {
                    auto vstParamID = audioProcessor->getVSTParamIDForIndex (i);

                    if (vstParamID == audioProcessor->getProgramParamID())
                        continue;

                    auto* juceParam = audioProcessor->getParamForVSTParamID (vstParamID);
                    const auto foundGroup = groupOf.find (juceParam);
                    auto* parameterGroup = foundGroup != groupOf.end() ? foundGroup->second : nullptr;
]=])

    quorvin_patch_juce_client(VST3 VST3/juce_VST3_Wrapper.cpp "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        size_check changed_flag changed_flag_member group_table)
endfunction()
