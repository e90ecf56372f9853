#pragma once

#include "look/DrawnButton.h"
#include "processor/PatternReplacer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Save As: sends its command to the processor, which asks for a file.
class saveAsButton : public DrawnButton
{
public:
    saveAsButton(juce::AudioProcessorValueTreeState& state,
                 std::function<void(PatternReplacer::Command)> fileCommand);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(saveAsButton)
};
