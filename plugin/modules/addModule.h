/*
 * Draws a button as a card whose shapes and colours are set once in the constructor and only read
 * while painting; what a click does is left to the listeners registered on the button.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The card at the end of the module row that adds a module.
class addModule : public juce::Button
{
public:
    explicit addModule(juce::AudioProcessorValueTreeState& parameters);
    ~addModule() override;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Rectangle<float> card;
    juce::Rectangle<float> faintDisc;
    juce::Path caption;
    juce::Path plusSign;
    juce::Rectangle<float> outerDot;
    juce::Rectangle<float> innerDot;
    juce::Rectangle<float> controlsSketch;
    juce::Colour cardColour;
    juce::Colour detailColour;
    juce::Colour inkColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(addModule)
};
