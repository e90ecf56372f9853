#pragma once

#include "look/DrawnButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The restart button: the loop starts again at the host's next bar line.
class leftPreset : public DrawnButton
{
public:
    leftPreset(juce::AudioProcessorValueTreeState& state, std::function<void()> onPress);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(leftPreset)
};
