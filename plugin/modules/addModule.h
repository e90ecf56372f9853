#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The card at the end of the module row that adds a module: one disc with "+ ADD" on it, stronger under the
// pointer, and nothing else that could pass for a control.
class addModule : public juce::Button
{
public:
    addModule();
    ~addModule() override;

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Rectangle<float> card;
    juce::Rectangle<float> faintDisc;
    juce::Path caption;
    juce::Path plusSign;
    juce::Colour cardColour;
    juce::Colour inkColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(addModule)
};
