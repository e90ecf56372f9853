#pragma once

#include "modules/RhythmWheel.h"

// The upper half of a module panel: the rhythm wheel.
class RhythmDisplay : public juce::Component
{
public:
    RhythmDisplay(juce::AudioProcessorValueTreeState& parameters, int slot);
    ~RhythmDisplay() override;

    RhythmWheel& getWheel() { return wheel; }

    void paint(juce::Graphics&) override {}
    void resized() override;

private:
    RhythmWheel wheel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RhythmDisplay)
};
