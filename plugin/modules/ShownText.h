#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <limits>

// What a label shows of stored values, formatted again only when the values change: the window takes in every
// stored value ten times a second, and turning numbers into text is the costly part of that.
class ShownText
{
public:
    using Values = std::array<float, 3>;

    // Shows `format()` of up to three values in `label`, unless someone is typing in it (setting the text
    // would drop what is typed).
    template <typename Format> void show(juce::Label& label, const Values& values, Format&& format)
    {
        if (label.isBeingEdited())
            return;

        if (values != shown)
        {
            shown = values;
            text = format();
        }

        // The label compares with the text it holds itself, more cheaply than reading its text out.
        label.setText(text, juce::dontSendNotification);
    }

private:
    // NaN equals nothing, so the first show formats.
    Values shown{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    juce::String text;
};
