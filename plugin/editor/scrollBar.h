#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The module list's scroll bar: only a pill-shaped thumb.
class scrollBar : public juce::LookAndFeel_V3
{
public:
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
};
