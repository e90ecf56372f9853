/*
 * Declares a toggle button that shows and edits one atomic float owned elsewhere.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The chosen step's sustain switch: a cycle icon and the word Sustain.
class sustain : public juce::ToggleButton
{
public:
    explicit sustain(std::atomic<float>* stepSustain);
    ~sustain() override;

    void OnState(juce::Graphics& g);
    void HoverState(juce::Graphics& g);
    void OffState(juce::Graphics& g);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    // Shows the stored value.
    void refresh();

private:
    // Not owned: the click handler and refresh() use it, so it must outlive the button.
    std::atomic<float>* value;
    juce::Rectangle<float> hoverArea;
    juce::Rectangle<float> onArea;
    juce::Rectangle<float> offArea;
    // Must stay declared before onIcon and offIcon: members are initialised in declaration order
    // and those two copy this one, as onWord and offWord copy hoverWord.
    juce::Path hoverIcon;
    juce::Path onIcon;
    juce::Path offIcon;
    juce::Path hoverWord;
    juce::Path onWord;
    juce::Path offWord;
    juce::Colour hoverColour;
    juce::Colour glyphColour;
    juce::Colour onColour;
    juce::Colour offColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(sustain)
};
