/*
 * Draws a button as a flat card with a faint disc, a caption and a plus sign, at fixed coordinates
 * set once in the constructor.
 */
#include "modules/addModule.h"

#include "look/ArtworkPaths.h"
#include "look/Palette.h"

addModule::addModule()
    : juce::Button({}), card(0.0f, 0.0f, 216.0f, 390.0f), faintDisc(20.5f, 19.5f, 175.0f, 175.0f),
      cardColour(Palette::cardGreen), inkColour(Palette::black)
{
    caption.restoreFromString(ArtworkPaths::addCaption);
    // The two bars cross at (108, 98), on the disc's vertical centre line.
    plusSign.addRectangle(100.0f, 96.0f, 16.0f, 4.0f);
    plusSign.addRectangle(106.0f, 90.0f, 4.0f, 16.0f);
    setTooltip("Add a module");
}

addModule::~addModule() = default;

void addModule::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour(cardColour);
    g.fillRect(card);

    // The pressed state is tested first, so it wins while the pointer is also over the card.
    g.setColour(inkColour.withAlpha(down ? 0.12f : (highlighted ? 0.08f : 0.05f)));
    g.fillEllipse(faintDisc);

    g.setColour(inkColour.withAlpha(0.75f));
    g.fillPath(caption);
    g.fillPath(plusSign);
}
