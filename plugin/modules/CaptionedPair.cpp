/*
 * Draws a caption between two stacked buttons that share one callback, the upper passing true and
 * the lower false. What a move does is left to the owner of the callback.
 */
#include "modules/CaptionedPair.h"

#include "look/Palette.h"

CaptionedPair::CaptionedPair(const char* captionArtwork, const juce::String& moves, int x,
                             std::function<void(bool)> moved)
    : upButton([moved] { moved(true); }), downButton([moved] { moved(false); }), captionColour(Palette::ink),
      buttonX(x)
{
    caption.restoreFromString(captionArtwork);
    upButton.setComponentID("up");
    downButton.setComponentID("down");
    upButton.setTooltip("Up " + moves);
    downButton.setTooltip("Down " + moves);
    addAndMakeVisible(upButton);
    addAndMakeVisible(downButton);
    // The bounds are fixed, so they can be set before the component has a size.
    resized();
}

CaptionedPair::~CaptionedPair() = default;

void CaptionedPair::paint(juce::Graphics& g)
{
    g.setColour(captionColour);
    g.setOpacity(1.0f);
    g.fillPath(caption);
}

void CaptionedPair::resized()
{
    upButton.setBounds(buttonX, 0, 44, 15);
    downButton.setBounds(buttonX, 36, 44, 15);
}
