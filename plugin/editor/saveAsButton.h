#pragma once

#include "look/DrawnButton.h"

// Save As: sends its command, which the processor carries out by asking for a file.
class saveAsButton : public DrawnButton
{
public:
    saveAsButton();

private:
    using juce::Button::clicked;
    void clicked() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(saveAsButton)
};
