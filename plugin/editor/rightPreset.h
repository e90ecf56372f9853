#pragma once

#include "look/DrawnButton.h"

// The duplicate button: the whole pattern is copied behind itself.
class rightPreset : public DrawnButton
{
public:
    rightPreset();

private:
    using juce::Button::clicked;
    void clicked() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(rightPreset)
};
