/*
 * Supplies GlyphButton with a single horizontal bar, 8 wide and 2 high.
 */
#include "modules/Minus.h"

Minus::Minus(std::function<void()> clicked) : GlyphButton(glyph(), std::move(clicked)) {}

juce::Path Minus::glyph()
{
    juce::Path bar;
    bar.addRectangle(19.0627f, 7.74976f, 8.0f, 2.0f);
    return bar;
}
