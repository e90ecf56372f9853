#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a label's text line by line, one under another in the middle of the label, each line squeezed to the
// label's width on its own as a one-line label is: JUCE fits only text of one line, and lets the lines of
// longer text run out of the label.
class FittedLinesLook : public juce::LookAndFeel_V4
{
public:
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
};
