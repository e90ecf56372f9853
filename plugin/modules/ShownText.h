#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <limits>

// What a label shows of stored values, formatted again only when the values change: the window takes in every
// stored value ten times a second, and turning numbers into text is the costly part of that.
class ShownText
{
public:
    // Shows `format()` in `label`, unless someone is typing in it (setting the text would drop what is
    // typed).
    template <typename Format> void show(juce::Label& label, float first, float second, Format&& format)
    {
        if (label.isBeingEdited())
            return;

        if (first != shown[0] || second != shown[1])
        {
            shown = {first, second};
            text = format();
        }

        if (label.getText() != text)
            label.setText(text, juce::dontSendNotification);
    }

private:
    std::array<float, 2> shown{std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::quiet_NaN()};
    juce::String text;
};
