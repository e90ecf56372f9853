#pragma once

#include "look/DrawnButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The duplicate button: the whole pattern is copied behind itself.
class rightPreset : public DrawnButton
{
public:
    rightPreset(juce::AudioProcessorValueTreeState& state, std::function<void()> onPress);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(rightPreset)
};
