/*
 * Paints the card from fixed shapes in its own coordinates, 216 by 382, which do not scale with
 * the component's bounds.
 */
#include "modules/addModule.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

addModule::addModule(juce::AudioProcessorValueTreeState&)
    : juce::Button({}), card(0.0f, 0.0f, 216.0f, 382.0f), faintDisc(20.5f, 19.5f, 175.0f, 175.0f),
      outerDot(97.75f, 208.5f, 20.5f, 20.5f), innerDot(101.75f, 212.5f, 12.5f, 12.5f),
      controlsSketch(19.0f, 243.0f, 178.0f, 103.5f), cardColour(Palette::cardGreen),
      detailColour(Palette::panelGreen), inkColour(Palette::black)
{
    caption.restoreFromString(ArtworkPaths::addCaption);
    // Two bars crossing at (108, 98): one 16 wide and 4 high, the other 4 wide and 16 high.
    plusSign.addRectangle(100.0f, 96.0f, 16.0f, 4.0f);
    plusSign.addRectangle(106.0f, 90.0f, 4.0f, 16.0f);
}

addModule::~addModule() = default;

// The hover and press flags are ignored, so the card looks the same in each state.
void addModule::paintButton(juce::Graphics& g, bool, bool)
{
    g.setColour(cardColour);
    g.fillRect(card);

    g.setColour(inkColour.withAlpha(0.05f));
    g.fillEllipse(faintDisc);

    g.setColour(inkColour.withAlpha(0.75f));
    g.fillPath(caption);
    g.fillPath(plusSign);

    g.setColour(detailColour);
    g.fillEllipse(outerDot);
    g.fillEllipse(innerDot);
    g.fillRoundedRectangle(controlsSketch, 5.0f);
}
