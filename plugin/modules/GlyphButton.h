#pragma once

#include "look/DrawnButton.h"

#include <functional>

// A small momentary button with one glyph, as the + and − buttons of the octave and semitone pairs are.
class GlyphButton : public DrawnButton
{
public:
    GlyphButton(const juce::Path& glyph, std::function<void()> clicked);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlyphButton)
};
