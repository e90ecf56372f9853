/*
 * Hosts a RhythmWheel in a fixed 193 by 193 square and hands it the slot and callbacks unchanged,
 * adding no behaviour of its own.
 */
#include "modules/RhythmDisplay.h"

RhythmDisplay::RhythmDisplay(juce::AudioProcessorValueTreeState& parameters, int slot,
                             std::function<void(float)> rhythmSelectionChanged,
                             std::function<void()> deleteRhythm, std::function<void()> copyRhythm)
    : wheel(parameters, slot, std::move(rhythmSelectionChanged), std::move(deleteRhythm),
            std::move(copyRhythm))
{
    addAndMakeVisible(wheel);
}

RhythmDisplay::~RhythmDisplay() = default;

void RhythmDisplay::resized()
{
    wheel.setBounds(0, 0, 193, 193);
}
