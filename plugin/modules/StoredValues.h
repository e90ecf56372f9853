#pragma once

#include "engine/RawValues.h"
#include "modules/RawValueSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The pattern's raw values as the window finds them, for the bundles of the parameter table: through the
// processor of the parameter store, which holds the values kept only in the pattern too, or the store's own.
inline auto storedValuesOf(juce::AudioProcessorValueTreeState& state)
{
    return [&state, source = dynamic_cast<RawValueSource*>(&state.processor)](const std::string& id)
    { return source != nullptr ? source->rawValueOf(id) : state.getRawParameterValue(id); };
}
