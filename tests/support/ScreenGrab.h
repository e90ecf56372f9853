#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a desktop window shows on the X display: the pixels the window system holds, not a fresh paint of
// its components, so a part left undrawn after a change shows as it is on screen.
namespace ScreenGrab
{
// The window's pixels once its pending repaints are drawn and the display has stopped changing (at most a
// generous minute); an invalid image when the display cannot be read.
juce::Image settled(juce::Component& window);

// How many pixels of two equally sized images differ by more than the renderer's rounding (a level or two of
// a channel, where a repaint's clip crosses a soft edge); every pixel when their sizes differ.
int differingPixels(const juce::Image& a, const juce::Image& b);
} // namespace ScreenGrab
