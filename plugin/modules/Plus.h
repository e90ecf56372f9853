#pragma once

#include "modules/GlyphButton.h"

// The + button of an octave or semitone pair.
class Plus : public GlyphButton
{
public:
    explicit Plus(std::function<void()> clicked);

private:
    static juce::Path glyph();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Plus)
};
