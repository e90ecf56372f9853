#pragma once

#include "engine/RawValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter store as a source of raw values for the bundles of the parameter table.
inline auto storedValuesOf(juce::AudioProcessorValueTreeState& state)
{
    return [&state](const std::string& id) { return state.getRawParameterValue(id); };
}
