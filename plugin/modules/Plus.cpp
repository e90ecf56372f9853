/*
 * Supplies GlyphButton with a cross of two 8 by 2 bars sharing one centre.
 */
#include "modules/Plus.h"

Plus::Plus(std::function<void()> clicked) : GlyphButton(glyph(), std::move(clicked)) {}

juce::Path Plus::glyph()
{
    juce::Path cross;
    cross.addRectangle(19.5627f, 7.24976f, 8.0f, 2.0f);
    cross.addRectangle(22.5627f, 4.24976f, 2.0f, 8.0f);
    return cross;
}
