/*
 * Hosts the wheel as a visible child, fixed at 193 by 193 whatever the component's own size.
 */
#include "modules/RhythmDisplay.h"

RhythmDisplay::RhythmDisplay(juce::AudioProcessorValueTreeState& parameters, int slot)
    : wheel(parameters, slot)
{
    addAndMakeVisible(wheel);
}

RhythmDisplay::~RhythmDisplay() = default;

void RhythmDisplay::resized()
{
    wheel.setBounds(0, 0, 193, 193);
}
