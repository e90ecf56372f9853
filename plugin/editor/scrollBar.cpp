/*
 * Draws the thumb alone, with no track behind it: thumbStartPosition serves as x and the bar's
 * full height as the thumb's, as a horizontal bar needs.
 */
#include "editor/scrollBar.h"

#include "look/Palette.h"

void scrollBar::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int, int y, int, int height, bool,
                              int thumbStartPosition, int thumbSize, bool, bool)
{
    g.setColour(Palette::frameGreen);
    g.setOpacity(1.0f);
    g.fillRoundedRectangle(juce::Rectangle<int>(thumbStartPosition, y, thumbSize, height).toFloat(), 5.0f);
}
