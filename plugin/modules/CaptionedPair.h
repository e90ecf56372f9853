#pragma once

#include "modules/Minus.h"
#include "modules/Plus.h"

#include <functional>

// A + button above a caption and a − button below it; reports true for + and false for −. Octave and
// Semitone differ in their caption and in where their buttons sit.
class CaptionedPair : public juce::Component
{
public:
    // `moves` names one move for the buttons' tooltips ("an octave").
    CaptionedPair(const char* captionArtwork, const juce::String& moves, int buttonX,
                  std::function<void(bool)> moved);
    ~CaptionedPair() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    Plus upButton;
    Minus downButton;
    juce::Path caption;
    juce::Colour captionColour;
    int buttonX;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CaptionedPair)
};
