#pragma once

#include "look/DrawnButton.h"

// The restart button: the loop starts again at the host's next bar line.
class leftPreset : public DrawnButton
{
public:
    leftPreset();

private:
    using juce::Button::clicked;
    void clicked() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(leftPreset)
};
