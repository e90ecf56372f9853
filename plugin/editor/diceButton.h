#pragma once

#include "look/DrawnButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The dice button: draws the pattern a new seed, so every step left to chance rolls anew; an edit like any
// other, undone with the rest.
class diceButton : public DrawnButton
{
public:
    explicit diceButton(juce::AudioProcessorValueTreeState& state);

    // A whole seed other than `current`, each of the others as likely.
    static float newSeed(float current, juce::Random& random);

private:
    using juce::Button::clicked;
    void clicked() override;

    std::atomic<float>& seed;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(diceButton)
};
